/*
 * Protects values with AES-CBC and an HMAC-SHA256 tag under a 32-byte key kept in a file, one for
 * the user and one for the machine. Protect creates the key file on first use, derives separate
 * keys from it and writes header, cipher text and tag. Unprotect picks the file by the scope byte,
 * then checks key id, tag and length in that order before it decrypts. Failures found here leave
 * through Fail as ESUDataProtectionError with an errno code.
 */
#include "passwords/DataProtection.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "crypto/AESCBC.h"
#include "crypto/SUHMAC.h"
#include "platform/FileDescriptor.h"
#include "platform/Folders.h"
#include "platform/Stream.h"

namespace pakton {

namespace {

// Layout: magic, version, scope, key id, IV, plain length (int64 LE), cipher text, tag.
// The tag covers everything before it.
constexpr std::string_view kMagic = "VPDP";
constexpr uint8_t kVersion = 1;
constexpr uint8_t kScopeUser = 0;
constexpr uint8_t kScopeMachine = 1;
constexpr size_t kKeySize = 32;
constexpr size_t kKeyIdSize = 8;
constexpr size_t kIVSize = 16;
constexpr size_t kScopeOffset = 5;
constexpr size_t kKeyIdOffset = 6;
constexpr size_t kIVOffset = kKeyIdOffset + kKeyIdSize;
constexpr size_t kLengthOffset = kIVOffset + kIVSize;
// The key id starts at 6, the IV at 14, the length at 30 and the cipher text at 38; with the
// 32-byte tag the shortest blob has 70 bytes.
constexpr size_t kHeaderSize = kLengthOffset + 8;
constexpr size_t kTagSize = kSha256DigestSize;
constexpr mode_t kUserKeyMode = 0600;
constexpr mode_t kMachineKeyMode = 0640;

[[noreturn]] void Fail(const std::string& what, int code) {
  throw ESUDataProtectionError("Data protection: " + what, code);
}

void FillRandom(uint8_t* data, size_t size) {
  while (size > 0) {
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on until the buffer is full.
    const ssize_t n = ::getrandom(data, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("no random bytes available", errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Separate keys for the cipher, the tag and the key's public name, all from one stored key.
struct TDerivedKeys {
  TSha256Digest Cipher;
  TSha256Digest Mac;
  TSha256Digest Id;

  explicit TDerivedKeys(std::span<const uint8_t> key)
      : Cipher(Derive(key, "Velmora protection cipher")),
        Mac(Derive(key, "Velmora protection tag")),
        Id(Derive(key, "Velmora protection key id")) {}
  // Id is not wiped: its first 8 bytes stand openly in the blob.
  ~TDerivedKeys() {
    SecureWipe(Cipher);
    SecureWipe(Mac);
  }
  TDerivedKeys(const TDerivedKeys&) = delete;
  TDerivedKeys& operator=(const TDerivedKeys&) = delete;

  // HMAC of a fixed label under the stored key. Changing a label changes the derived key, and
  // blobs written before would be refused.
  static TSha256Digest Derive(std::span<const uint8_t> key, std::string_view label) {
    return Sha256Hmac(key, std::span(reinterpret_cast<const uint8_t*>(label.data()), label.size()));
  }
};

// --- key files ---------------------------------------------------------------

// nullopt when the key does not exist yet.
std::optional<TSecretBytes> ReadKey(const std::filesystem::path& file) {
  // O_NOFOLLOW makes the open fail when the file name itself is a symbolic link.
  const TFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.IsOpen()) {
    if (errno == ENOENT) return std::nullopt;
    Fail("cannot open key " + file.string() + ": " + std::strerror(errno), errno);
  }
  // One byte more than a key, so that a file that is too long is noticed as well as one that is
  // too short.
  TSecretBytes key(kKeySize + 1);
  size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd.Get(), key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read key " + file.string() + ": " + std::strerror(errno), errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != kKeySize) Fail("damaged key " + file.string(), EBADMSG);
  key.resize(kKeySize);
  return key;
}

// The machine key goes to the "users" group when there is one the creator may hand it to.
void ShareWithUsersGroup(int fd) {
  struct group entry{};
  struct group* found = nullptr;
  std::vector<char> buffer(4096);
  // A missing group gives 0 with found left null. A refused fchown is ignored on purpose: the file
  // then keeps the group it was created with.
  if (::getgrnam_r("users", &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    (void)!::fchown(fd, static_cast<uid_t>(-1), found->gr_gid);
}

void WriteAll(int fd, std::span<const uint8_t> bytes, const std::filesystem::path& file) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write key " + file.string() + ": " + std::strerror(errno), errno);
    done += static_cast<size_t>(n);
  }
}

// Written completely under a temporary name, then linked into place, so a reader never sees
// half a key; when another process was faster, its key wins.
TSecretBytes CreateKey(const std::filesystem::path& file, bool machine) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) Fail("cannot create folder " + file.parent_path().string() + ": " + error.message(), error.value());

  std::string temporary = file.string() + ".XXXXXX";
  TFileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.IsOpen()) Fail("cannot create key " + file.string() + ": " + std::strerror(errno), errno);
  // Removes the temporary name on every way out, exceptions included. After a successful link the
  // key lives on under its final name.
  struct TRemove {
    const std::string& Path;
    ~TRemove() { ::unlink(Path.c_str()); }
  } removeTemporary{temporary};

  // A machine key that kept mkstemp's 0600 would lock the other users out for good.
  if (machine) ShareWithUsersGroup(fd.Get());
  // fchmod is not subject to the umask, so the mode is exactly 0640 or 0600, and it is set before
  // key bytes are in the file.
  if (::fchmod(fd.Get(), machine ? kMachineKeyMode : kUserKeyMode) != 0)
    Fail("cannot set the mode of key " + file.string() + ": " + std::strerror(errno), errno);
  TSecretBytes key(kKeySize);
  FillRandom(key.data(), key.size());
  WriteAll(fd.Get(), key, file);
  // The content must reach the disk before the final name points to it, or a crash could leave a
  // damaged key in place.
  if (::fsync(fd.Get()) != 0) Fail("cannot write key " + file.string() + ": " + std::strerror(errno), errno);
  if (!fd.CloseWritten()) Fail("cannot write key " + file.string() + ": " + std::strerror(errno), errno);
  // Unlike rename, link never replaces an existing file; it fails with EEXIST, which tells that
  // another process has created the key meanwhile.
  if (::link(temporary.c_str(), file.c_str()) == 0) return key;
  const int linkError = errno;
  if (linkError != EEXIST) Fail("cannot create key " + file.string() + ": " + std::strerror(linkError), linkError);
  // The winner's key is returned and the one made here dropped, since a value protected with the
  // latter could never be read again.
  if (auto existing = ReadKey(file)) return std::move(*existing);
  Fail("key " + file.string() + " vanished", ENOKEY);
}

}  // namespace

// Both files have the same relative folder below different roots. With other paths or file names,
// Unprotect would no longer find the keys of existing values.
TProtectionKeys TProtectionKeys::ForCurrentUser() {
  const std::filesystem::path relative = "Ostrel/VelmoraP4";
  return {UserDataFolder() / relative / "protect.key", SharedDataFolder(relative) / "machine.key"};
}

TBytes TDataProtector::Protect(std::span<const uint8_t> plain, bool shared) const {
  const auto& file = shared ? FKeys.MachineKeyFile : FKeys.UserKeyFile;
  std::optional<TSecretBytes> key = ReadKey(file);
  if (!key) key = CreateKey(file, shared);
  const TDerivedKeys keys(*key);
  // The stored key is let go once the keys are derived from it, before the encryption starts.
  key.reset();

  TMemoryStream blob;
  blob.WriteBytes(kMagic);
  const uint8_t scope[] = {kVersion, shared ? kScopeMachine : kScopeUser};
  blob.WriteBuffer(scope, sizeof scope);
  blob.WriteBuffer(keys.Id.data(), kKeyIdSize);
  // A fresh IV for each call makes equal values give different blobs; it is no secret and travels
  // in the header.
  TAESIV iv;
  FillRandom(iv.data(), iv.size());
  blob.WriteBuffer(iv.data(), iv.size());
  blob.WriteInt64(static_cast<int64_t>(plain.size()));

  // Written into the empty stream at once, so the only copy of the plain text is the one wiped below.
  TMemoryStream source;
  source.WriteBuffer(plain.data(), plain.size());
  source.SetPosition(0);
  EncryptStreamCBC(source, keys.Cipher, iv, {}, nullptr, blob, static_cast<int64_t>(plain.size()));
  source.Wipe();

  // Computed when header and cipher text are complete, so a change to the scope, key id, IV or
  // length is noticed too.
  const TSha256Digest tag = THmacSha256(keys.Mac).Mac(blob.Data().data(), blob.Data().size());
  blob.WriteBuffer(tag.data(), tag.size());
  return blob.Bytes();
}

TSecretBytes TDataProtector::Unprotect(std::span<const uint8_t> blob) const {
  // The size test comes first, because the offsets used below rely on at least 70 bytes. Scopes
  // other than 0 and 1 are refused.
  if (blob.size() < kHeaderSize + kTagSize ||
      std::string_view(reinterpret_cast<const char*>(blob.data()), kMagic.size()) != kMagic ||
      blob[kMagic.size()] != kVersion || blob[kScopeOffset] > kScopeMachine)
    Fail("not a protected value", EBADMSG);

  const auto& file = blob[kScopeOffset] == kScopeMachine ? FKeys.MachineKeyFile : FKeys.UserKeyFile;
  std::optional<TSecretBytes> key = ReadKey(file);
  // No key is created here, unlike in Protect: a new one could not open an existing value.
  if (!key) Fail("no key " + file.string(), ENOKEY);
  const TDerivedKeys keys(*key);
  key.reset();

  // Tested before the tag, so that a replaced key is reported as EKEYREJECTED and not as a damaged
  // value.
  if (!ConstantTimeEquals(std::span(keys.Id).first(kKeyIdSize), blob.subspan(kKeyIdOffset, kKeyIdSize)))
    Fail("value protected under another key", EKEYREJECTED);
  const size_t signedSize = blob.size() - kTagSize;
  const TSha256Digest tag = THmacSha256(keys.Mac).Mac(blob.data(), signedSize);
  // Nothing is decrypted before the tag matches. The comparison takes constant time, so its
  // duration does not tell how many bytes agree.
  if (!ConstantTimeEquals(tag, blob.subspan(signedSize, kTagSize))) Fail("damaged value", EBADMSG);

  TMemoryStream header(std::string(blob.begin() + kLengthOffset, blob.begin() + kHeaderSize));
  const int64_t length = header.ReadInt64();
  const size_t cipherSize = signedSize - kHeaderSize;
  // The cipher text must be the plain length rounded up to whole 16-byte blocks: length 20 needs
  // 32 bytes, length 16 needs 16, and length 20 with 48 bytes fails because 28 are left over.
  if (length < 0 || cipherSize % kIVSize != 0 || static_cast<uint64_t>(length) > cipherSize ||
      cipherSize - static_cast<size_t>(length) >= kIVSize)
    Fail("damaged value", EBADMSG);

  TAESIV iv;
  std::memcpy(iv.data(), blob.data() + kIVOffset, iv.size());
  TMemoryStream cipher(std::string(blob.begin() + kHeaderSize, blob.begin() + static_cast<std::ptrdiff_t>(signedSize)));
  // Sized up front: a stream that grew would leave copies of the plain text in freed memory.
  TMemoryStream plain;
  plain.SetSize(static_cast<int64_t>(cipherSize));
  plain.SetPosition(0);
  TSecretBytes result;
  try {
    DecryptStreamCBC(cipher, keys.Cipher, iv, {}, nullptr, plain, static_cast<int64_t>(cipherSize));
    // Decryption yields whole blocks; keeping the first length bytes drops the filling of the last
    // one.
    result.assign(plain.Data().begin(), plain.Data().begin() + length);
  } catch (...) {
    // The plain text is wiped on this way out as well, before the exception goes on to the caller.
    plain.Wipe();
    throw;
  }
  plain.Wipe();
  return result;
}

}  // namespace pakton
