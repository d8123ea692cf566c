// paktoncmd: makes packages from a command line or a command file, one at a time or in series.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "EmbeddedFile.h"
#include "USPakton.h"

// Each macro line names a function that main calls below to get the embedded bytes.
PAKTON_EMBEDDED_FILE(pakton_embedded_stub)
PAKTON_EMBEDDED_FILE(pakton_embedded_dummy_rtf)

namespace {

// The exit codes in the last lines repeat TExitStatus, so the two must be changed together.
constexpr const char* kUsage =
    "Aufruf: paktoncmd SCHALTER WERT [SCHALTER WERT ...]\n"
    "Schalter mit \"/\", \"-\" oder ohne Zeichen davor, Groß- und Kleinschreibung egal:\n"
    "  P Passwort | PL, PLL, PLS Passwortlistendatei | GEN, GENS n=5,c=12,P=Bbns,SA=4,UD=..,APP=..\n"
    "  T Zielpaket | S, SR Dateien und Ordner mit \";\" getrennt | SL, SLR Quelllistendatei\n"
    "  J Jobdatei | TH Themendatei | C zip|cab | txt Abfrage | rtf Infotext | ERTF Nachricht\n"
    "  SP, REL, II, SI + | EX Startdatei | NC Nicht-Komprimieren-Liste | WAV Sprachnotiz\n"
    "  COF Kommandodatei | CLO DB|GD|OD | OS linux|windows (System der Empfänger)\n"
    "Beispiel: paktoncmd /P geheim /T out/paket.exe /S bericht.pdf;bilder\n"
    "Rückgabewert: 0 alle Pakete erstellt, 1 ein Paket fehlgeschlagen oder abgebrochen,\n"
    "2 Kommandozeile abgelehnt.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised only as the sole argument; next to others these words go to the command parser.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    std::cout << (args[0] == "--help" ? kUsage : "Velmora SmallPakton 4 " PAKTON_VERSION "\n");
    return 0;
  }
  if (args.empty()) return 0;
  // Installed before the stub is extracted, so from here on the first Ctrl-C only sets the flag.
  pakton::TCancelRequest::InstallInterruptHandler();
  // Declared outside the try block because the catch needs it too. The bar is enabled only when
  // standard output is a terminal, which keeps control sequences out of redirected output.
  pakton::TReporter reporter(std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1);
  try {
    // Lives until after the commander is gone, so the path handed over stays usable for the whole
    // run.
    const pakton::TTempFile stub = pakton::ExtractEmbeddedFile(pakton_embedded_stub(), "SDFA");
    pakton::TPaktonCommander commander(reporter, stub.Path(), pakton_embedded_dummy_rtf());
    return commander.Run(args);
  } catch (const std::exception& error) {
    reporter.ShowError(error.what());
    return pakton::esFailed;
  }
}
