/*
 * Exercises TDataProtector against real key files in a temporary folder: values are protected and
 * opened again, opened by a second user, damaged, and protected while file calls are made to fail.
 * The two protectors share one machine key file but have separate user key files. Protect creates
 * the key it needs on first use, so a test has to protect something before it can look at a key
 * file. Failures arrive as ESUDataProtectionError, whose errno-style code tells the causes apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "FileCallFaults.h"
#include "TestSupport.h"
#include "passwords/DataProtection.h"

namespace pakton {
namespace {

// A failed stat is recorded but does not end the test; the zeroed struct then gives mode 0, which
// no caller expects. The mask drops the file type bits, so a result compares directly with an
// octal value such as 0600.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

std::string TextOf(const TSecretBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns 0 when Unprotect succeeds, so an expected failure has to name a nonzero code. Other
// exception types pass through and fail the test.
int ErrorCodeOf(const TDataProtector& protector, const TBytes& blob) {
  try {
    protector.Unprotect(blob);
  } catch (const ESUDataProtectionError& error) {
    return error.Code();
  }
  return 0;
}

// Two users of one machine, each with an own key folder, sharing the machine key.
class DataProtection : public testing::Test {
protected:
  test::TTempDir FDir;
  // Members are initialised in the order they are declared: the folder has to exist before the key
  // paths are built from it, and the paths before FAnn takes them.
  TProtectionKeys FAnnKeys{FDir / "ann/Ostrel/VelmoraP4/protect.key", FDir / "machine/machine.key"};
  TDataProtector FAnn{FAnnKeys};
  TDataProtector FBob{{FDir / "bob/Ostrel/VelmoraP4/protect.key", FDir / "machine/machine.key"}};
};

TEST_F(DataProtection, RoundTripsAndKeepsNothingInTheClear) {
  // The lengths are 0, 1, 16 and 1004, so the empty value and an exact multiple of 16 both make
  // the round trip.
  const std::string secrets[] = {"", "x", "exactly sixteen!", std::string(1000, 's') + "ende"};
  // Long enough that chance cannot put it into random bytes.
  for (const auto& secret : secrets) {
    for (const bool shared : {false, true}) {
      const TBytes blob = FAnn.Protect(ToBytes(secret), shared);
      EXPECT_EQ(TextOf(FAnn.Unprotect(blob)), secret);
      if (secret.size() > 8) {
        EXPECT_EQ(ToString(blob).find(secret), std::string::npos);
      }
    }
  }
  // A fresh IV every time: equal values are not recognisable.
  EXPECT_NE(FAnn.Protect(ToBytes("same"), false), FAnn.Protect(ToBytes("same"), false));
  EXPECT_EQ(ModeOf(FAnnKeys.UserKeyFile), 0600u);
  EXPECT_EQ(ModeOf(FAnnKeys.MachineKeyFile), 0640u);
  EXPECT_EQ(std::filesystem::file_size(FAnnKeys.UserKeyFile), 32u);
}

TEST_F(DataProtection, OnlyTheOwnerOpensUserValuesButEveryUserOpensSharedOnes) {
  const TBytes own = FAnn.Protect(ToBytes("ann only"), false);
  const TBytes shared = FAnn.Protect(ToBytes("for all"), true);

  EXPECT_EQ(ErrorCodeOf(FBob, own), ENOKEY);  // Bob has no key yet, and opening makes none
  EXPECT_FALSE(std::filesystem::exists(FDir / "bob"));
  EXPECT_EQ(TextOf(FBob.Unprotect(shared)), "for all");

  // Gives Bob a user key of his own, so the same blob now fails for another reason: EKEYREJECTED
  // for a wrong key instead of ENOKEY for none.
  FBob.Protect(ToBytes("bob's"), false);
  EXPECT_EQ(ErrorCodeOf(FBob, own), EKEYREJECTED);
  EXPECT_NE(std::filesystem::file_size(FAnnKeys.UserKeyFile), 0u);
}

TEST_F(DataProtection, EveryDamageFailsCleanly) {
  const TBytes blob = FAnn.Protect(ToBytes("a value worth protecting"), false);
  for (size_t i = 0; i < blob.size(); ++i) {
    TBytes damaged = blob;
    // Flipping one bit guarantees that the byte changes. Only some nonzero code is asked for here,
    // while the cut and lengthened blobs below must give EBADMSG.
    damaged[i] ^= 0x20;
    EXPECT_NE(ErrorCodeOf(FAnn, damaged), 0) << "byte " << i;
  }
  // Starts at size 0, so the empty blob is covered, and stops short of the full length, which
  // would open.
  for (size_t size = 0; size < blob.size(); size += 7)
    EXPECT_EQ(ErrorCodeOf(FAnn, TBytes(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(size))), EBADMSG)
        << "cut to " << size;
  TBytes longer = blob;
  longer.push_back(0);
  EXPECT_EQ(ErrorCodeOf(FAnn, longer), EBADMSG);
}

TEST_F(DataProtection, DamagedKeyIsNeitherUsedNorReplaced) {
  FAnn.Protect(ToBytes("x"), false);
  std::filesystem::resize_file(FAnnKeys.UserKeyFile, 16);
  EXPECT_THROW(FAnn.Protect(ToBytes("y"), false), ESUDataProtectionError);
  // The size is still the 16 bytes set above, so Protect did not write a new key over the damaged
  // one. A replacement would make values protected with the earlier key impossible to open.
  EXPECT_EQ(std::filesystem::file_size(FAnnKeys.UserKeyFile), 16u);
}

TEST_F(DataProtection, AKeyThatCannotBeWrittenWhollyIsNotKept) {
  struct TCase {
    test::TFileCall Call;
    int Error;
    bool Shared;
  };
  for (const TCase& c : {TCase{test::TFileCall::fcFchmod, EPERM, true}, TCase{test::TFileCall::fcFchmod, EPERM, false},
                         TCase{test::TFileCall::fcClose, EIO, true}, TCase{test::TFileCall::fcClose, EIO, false}}) {
    const auto& file = c.Shared ? FAnnKeys.MachineKeyFile : FAnnKeys.UserKeyFile;
    const std::string what = file.filename().string() + (c.Call == test::TFileCall::fcClose ? " close" : " fchmod");
    {
      // The fault lasts only for this block; the Protect call after it must run with working file
      // calls.
      const test::TFileCallFault fault(c.Call, file.filename().string(), c.Error);
      try {
        FAnn.Protect(ToBytes("x"), c.Shared);
        ADD_FAILURE() << what;
      } catch (const ESUDataProtectionError& error) {
        EXPECT_EQ(error.Code(), c.Error) << what;
      }
      // Shows that the injected fault was really hit, so the exception above is not owed to
      // something else.
      EXPECT_EQ(fault.Failed(), 1) << what;
    }
    // Neither the key nor its temporary stays; the next attempt makes a sound key.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 0) << what;
    const TBytes blob = FAnn.Protect(ToBytes("y"), c.Shared);
    EXPECT_EQ(TextOf(FAnn.Unprotect(blob)), "y") << what;
    EXPECT_EQ(ModeOf(file), c.Shared ? 0640u : 0600u) << what;
    // Each key file appears in two cases. If it stayed, the later case would find a finished key,
    // create nothing and never reach the failing call.
    std::filesystem::remove(file);
  }
}

TEST_F(DataProtection, KeysFollowTheDataFolders) {
  const test::TScopedEnv user("XDG_DATA_HOME", FDir / "user-data");
  const test::TScopedEnv common("PAKTON_COMMON_APPDATA", FDir / "common");
  // Both variables have to be set before this call, because the paths are derived from them here.
  const auto keys = TProtectionKeys::ForCurrentUser();
  EXPECT_EQ(keys.UserKeyFile, FDir / "user-data/Ostrel/VelmoraP4/protect.key");
  EXPECT_EQ(keys.MachineKeyFile, FDir / "common/Ostrel/VelmoraP4/machine.key");
}

}  // namespace
}  // namespace pakton
