/*
 * Checks the edits that put an action into the text of a Thunar action file and take it out again,
 * comparing whole strings so that a stray blank or line break counts as a failure. Adding and
 * removing go from text to text and find the action by its unique id. Results are fed from one
 * call into the next, which shows that adding twice changes nothing and that removing restores the
 * user's file.
 */
#include "ThunarActions.h"

#include <gtest/gtest.h>

namespace pakton {
namespace {

const std::string kUserAction =
    "<action>\n"
    "\t<icon>utilities-terminal</icon>\n"
    "\t<name>Terminal &amp; mehr</name>\n"
    "\t<unique-id>1700000000000000-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<directories/>\n"
    "</action>\n";
const std::string kUserFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + kUserAction + "</actions>\n";
const std::string kOurs = "<action>\n\t<unique-id>ours</unique-id>\n</action>\n";

TEST(ThunarActionsTest, OursAddedOnceAndTakenOutWithoutTouchingTheUsers) {
  const std::string added = WithThunarAction(kUserFile, kOurs, "ours");
  EXPECT_EQ(added, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + kUserAction + kOurs + "</actions>\n");
  // The id is already there, so the file must come back unchanged instead of growing by a second
  // entry.
  EXPECT_EQ(WithThunarAction(added, kOurs, "ours"), added);
  EXPECT_EQ(WithoutThunarAction(added, "ours"), kUserFile);
  EXPECT_EQ(WithoutThunarAction(kUserFile, "ours"), kUserFile);
  // An id that only begins like ours is somebody else's.
  const std::string similar = WithThunarAction(kUserFile, "<action><unique-id>ours-2</unique-id></action>\n", "ours-2");
  EXPECT_EQ(WithoutThunarAction(similar, "ours"), similar);
}

TEST(ThunarActionsTest, EveryCopyOfOursGoesAndTheRestKeepsItsForm) {
  // Indented, on one line with others, and twice: as hand-edited files have them.
  const std::string file = "<actions>\r\n  <action><unique-id>ours</unique-id></action>\r\n" + kUserAction +
                           "<action><unique-id>ours</unique-id></action><!-- mine -->\n</actions>";
  // The first copy stands alone on its line and goes with its indent and line break. The second
  // shares its line with a comment, which stays.
  EXPECT_EQ(WithoutThunarAction(file, "ours"), "<actions>\r\n" + kUserAction + "<!-- mine -->\n</actions>");
  // Both old copies go and one new entry is put right before the end tag.
  EXPECT_EQ(WithThunarAction(file, kOurs, "ours"), "<actions>\r\n" + kUserAction + "<!-- mine -->\n" + kOurs + "</actions>");
}

TEST(ThunarActionsTest, AFileWithoutItsEndIsLeftAlone) {
  EXPECT_THROW(WithThunarAction("<actions>\n<action>", kOurs, "ours"), EThunarActionsError);
  // Empty text has no end tag to insert before, so a new file has to start from
  // EmptyThunarActions().
  EXPECT_THROW(WithThunarAction("", kOurs, "ours"), EThunarActionsError);
  EXPECT_EQ(WithThunarAction(EmptyThunarActions(), kOurs, "ours"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + kOurs + "</actions>\n");
}

}  // namespace
}  // namespace pakton
