/*
 * Encodes text as a QR code through zint, either into a PNG file or into an RGB bitmap in memory.
 * Both ways configure a symbol in NewQrSymbol and pass zint's result through CheckResult, which
 * turns errors into exceptions. FreeQrCodePath finds an unused image name beside a given output
 * file.
 */
#include "creator/QrCode.h"

#include <zint.h>

#include <cstring>
#include <memory>
#include <system_error>

namespace pakton {

namespace {

constexpr int kEccLevelM = 2;
constexpr int kQuietModules = 4;
constexpr float kPixelsPerModule = 4.0f;  // zint draws two pixels per module at scale 1

struct TSymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

using TSymbol = std::unique_ptr<zint_symbol, TSymbolDeleter>;

TSymbol NewQrSymbol(float pixelsPerModule = kPixelsPerModule) {
  TSymbol symbol(ZBarcode_Create());
  if (!symbol) throw EQrCodeError("QR-Code: kein Speicher");
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = DATA_MODE;  // the link's bytes as they are
  symbol->option_1 = kEccLevelM;
  symbol->whitespace_width = kQuietModules;
  symbol->whitespace_height = kQuietModules;
  symbol->output_options = BARCODE_NO_QUIET_ZONES;  // exactly the four modules above
  // Converts pixels to zint's scale: 4 pixels per module give scale 2.
  symbol->scale = pixelsPerModule / 2;
  return symbol;
}

void CheckResult(int result, const zint_symbol& symbol) {
  // Codes below ZINT_ERROR are warnings and let the symbol through. The message is copied into the
  // exception before unwinding frees the symbol.
  if (result >= ZINT_ERROR) throw EQrCodeError(std::string("QR-Code: ") + symbol.errtxt);
}

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

void SaveQrCodePng(const std::string& text, const std::filesystem::path& file) {
  const TSymbol symbol = NewQrSymbol();
  const std::string name = file.string();
  // The comparison includes equality because the terminating zero needs a place in the fixed array
  // too.
  if (name.size() >= sizeof(symbol->outfile)) throw EQrCodeError("QR-Code: Dateiname zu lang: " + name);
  std::memcpy(symbol->outfile, name.c_str(), name.size() + 1);
  CheckResult(ZBarcode_Encode_and_Print(symbol.get(), Bytes(text), static_cast<int>(text.size()), 0), *symbol);
}

TQrBitmap QrCodeBitmap(const std::string& text, int pixelsPerModule) {
  const TSymbol symbol = NewQrSymbol(float(pixelsPerModule));
  CheckResult(ZBarcode_Encode_and_Buffer(symbol.get(), Bytes(text), static_cast<int>(text.size()), 0), *symbol);
  TQrBitmap bitmap{symbol->bitmap_width, symbol->bitmap_height, {}};
  // Copied because the pixels belong to the symbol, which is freed on return. Three bytes per
  // pixel: 116 by 116 pixels take 40368 bytes.
  bitmap.Rgb.assign(symbol->bitmap, symbol->bitmap + size_t(bitmap.Width) * size_t(bitmap.Height) * 3);
  return bitmap;
}

std::filesystem::path FreeQrCodePath(const std::filesystem::path& output) {
  std::filesystem::path candidate = output;
  candidate.replace_extension(".png");
  std::error_code error;
  // For setup.exe this tries setup.png, then setup_1.png, setup_2.png and so on. If the check
  // itself fails, exists returns false and the current candidate is returned instead of an
  // exception being thrown.
  for (int k = 1; std::filesystem::exists(candidate, error); ++k)
    candidate = output.parent_path() / (output.stem().string() + "_" + std::to_string(k) + ".png");
  return candidate;
}

}  // namespace pakton
