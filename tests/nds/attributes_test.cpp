// One value of one attribute: the typed readers and writers, changes and the directory's refusals, reads over
// several replies, values longer than the read buffers, login scripts through their stream, and the Full Name
// the client-calls unit reads from the directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/nds_records.h>
#include <kavel/platform/winapi.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::NdsTest;
using nds_test::operator<<;
using ::testing::ElementsAre;
using kavel::rtl::EncodeDate;
using kavel::rtl::EncodeTime;

// A context name without a leading dot. Passed as the context argument, it lets a relative name
// such as JSMITH resolve.
constexpr const char* SALES = "OU=SALES.O=KAVEL";
// From [Root] whatever the default context: an operation given a context name makes that context the default.
constexpr const char* JSMITH = ".CN=JSMITH.OU=SALES.O=KAVEL";
constexpr const char* KLEE = ".CN=KLEE.OU=SALES.O=KAVEL";

// Reads each value's bytes as a zero-terminated string, so every value must carry its terminating
// zero.
std::vector<std::string> texts(const TNWDSValueList& values) {
    std::vector<std::string> out;
    for (const auto& v : values) out.push_back(reinterpret_cast<const char*>(v.data()));
    return out;
}

// The return value is ignored. A missing attribute or object gives an empty vector, which lets
// refusal tests compare before and after.
std::vector<std::string> valuesOf(TNWDSAttrType attr, const std::string& object = JSMITH) {
    TNWDSValueList values;
    ndsGetMultiAttr("", object, attr, values);
    return texts(values);
}

// ---- typed values written and read back

TEST_F(NdsTest, typedValuesComeBackAsTheyWereWritten) {
    ASSERT_TRUE(ndsCreateStringAttr("", JSMITH, dsaDescription, "Sells things"));
    // The integer is written relative to SALES; the other writers use the full name with an empty
    // context, so both ways of naming are covered.
    ASSERT_TRUE(ndsCreateIntegerAttr(SALES, "JSMITH", dsaLoginGraceLimit, -7));
    ASSERT_TRUE(ndsCreateBooleanAttr("", JSMITH, dsaLoginDisabled, true));
    const TDateTime when = EncodeDate(1996, 5, 17) + EncodeTime(8, 30, 15, 0);
    ASSERT_TRUE(ndsCreateDateTimeAttr("", JSMITH, dsaLoginExpirationTime, when));
    ASSERT_TRUE(ndsModifyPathAttr("", JSMITH, dsaHomeDirectory, {4, "CN=FS4A_SYS.O=KAVEL", "USERS\\JS"}));

    std::string text;
    std::int32_t number = 0;
    bool flag = false;
    TDateTime time = 0;
    TNWDSPathInfo path;
    EXPECT_TRUE(ndsGetStringAttr("", JSMITH, dsaDescription, text));
    EXPECT_EQ(text, "Sells things");
    EXPECT_TRUE(ndsGetIntegerAttr("", JSMITH, dsaLoginGraceLimit, number));
    EXPECT_EQ(number, -7);
    EXPECT_TRUE(ndsGetBooleanAttr("", JSMITH, dsaLoginDisabled, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ndsGetDateTimeAttr("", JSMITH, dsaLoginExpirationTime, time));
    EXPECT_DOUBLE_EQ(time, when);
    EXPECT_TRUE(ndsGetPathAttr("", JSMITH, dsaHomeDirectory, path));
    EXPECT_EQ(path.NameSpace, 4);
    EXPECT_EQ(path.VolumeName, "CN=FS4A_SYS.O=KAVEL");
    EXPECT_EQ(path.Path, "USERS\\JS");
    // lasterror stays 0 when every read succeeds.
    EXPECT_EQ(lasterror, 0);

    // Modifying overwrites: the attribute keeps the new value only.
    ASSERT_TRUE(ndsModifyBooleanAttr("", JSMITH, dsaLoginDisabled, false));
    ASSERT_TRUE(ndsModifyIntegerAttr("", JSMITH, dsaLoginGraceLimit, 3));
    ASSERT_TRUE(ndsModifyStringAttr("", JSMITH, dsaTelephoneNumber, "555-0000"));
    EXPECT_TRUE(ndsGetBooleanAttr("", JSMITH, dsaLoginDisabled, flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(ndsGetIntegerAttr("", JSMITH, dsaLoginGraceLimit, number));
    EXPECT_EQ(number, 3);
    // The fixture gave this user two telephone numbers, and the modify leaves only the new one.
    EXPECT_THAT(valuesOf(dsaTelephoneNumber), ElementsAre("555-0000"));
}

TEST_F(NdsTest, aBooleanByteOtherThanOneReadsFalse) {
    const std::uint8_t two = 2;
    // The raw writer bypasses the Boolean writer, so a byte of 2 reaches the directory.
    ASSERT_TRUE(ndsAddObjAttr("", JSMITH, dsaLoginDisabled, &two));
    bool flag = true;
    // The reader treats only a byte of 1 as true.
    EXPECT_TRUE(ndsGetBooleanAttr("", JSMITH, dsaLoginDisabled, flag));
    EXPECT_FALSE(flag);
    // The directory kept the byte it was given, not a true.
    std::uint8_t byte = 0;
    // The raw reader needs its own context handle, which is freed after the read.
    NWDSContextHandle context = ndsGetContextHandle();
    EXPECT_TRUE(ndsGetObjAttr(context, JSMITH, dsaLoginDisabled, &byte, 1));
    ndsFreeContext(context);
    EXPECT_EQ(byte, 2);
}

TEST_F(NdsTest, dateTimesAreSecondsSince1970) {
    // An integer written to a date-time attribute shows the storage: 0 seconds reads back as 1
    // January 1970.
    ASSERT_TRUE(ndsCreateIntegerAttr("", JSMITH, dsaLoginExpirationTime, 0));
    TDateTime time = -1;
    EXPECT_TRUE(ndsGetDateTimeAttr("", JSMITH, dsaLoginExpirationTime, time));
    EXPECT_DOUBLE_EQ(time, EncodeDate(1970, 1, 1));

    // One and a half days past the epoch is 86400 × 1.5 = 129600 seconds.
    ASSERT_TRUE(ndsModifyDateTimeAttr("", JSMITH, dsaLoginExpirationTime, EncodeDate(1970, 1, 2) + 0.5));
    std::int32_t seconds = 0;
    EXPECT_TRUE(ndsGetIntegerAttr("", JSMITH, dsaLoginExpirationTime, seconds));
    EXPECT_EQ(seconds, 129600);
}

TEST_F(NdsTest, addingAndRemovingValuesOfAMultiValuedAttribute) {
    const char* extra = "555-0123";
    ASSERT_TRUE(ndsAddToMultiAttr("", JSMITH, dsaTelephoneNumber, extra));
    // Added values go to the end. Removing takes one value by its text and keeps the order of the
    // rest.
    EXPECT_THAT(valuesOf(dsaTelephoneNumber), ElementsAre("555-0100", "555-0199", "555-0123"));
    ASSERT_TRUE(ndsRemoveFromMultiAttr("", JSMITH, dsaTelephoneNumber, "555-0100"));
    EXPECT_THAT(valuesOf(dsaTelephoneNumber), ElementsAre("555-0199", "555-0123"));
}

// ---- the directory's refusals

struct RefusalCase {
    const char* name;
    const char* object;
    TNWDSAttrType attr;
    TNWDSAttrAction action;
    const char* value;
    NWDSCCODE code;
};

// Combines the directory fixture with a parameter, so each refusal starts from fresh data.
class RefusedChange : public NdsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedChange, failsWithTheDirectorysCodeAndChangesNothing) {
    const RefusalCase& c = GetParam();
    // Values are taken before the call; a refusal must leave them equal.
    const auto before = valuesOf(c.attr, c.object);
    bool done = true;
    switch (c.action) {
        case dsaaAdd: done = ndsAddObjAttr("", c.object, c.attr, c.value); break;
        case dsaaEdit: done = ndsModifyObjAttr("", c.object, c.attr, c.value); break;
        case dsaaRemove: done = ndsRemoveFromMultiAttr("", c.object, c.attr, c.value); break;
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(lasterror, c.code);
    EXPECT_EQ(valuesOf(c.attr, c.object), before);
}

// The cases are a duplicate value, removing an absent value, an attribute the object's class does
// not allow (Member on a user, Login Script on a group), and a missing object.
INSTANTIATE_TEST_SUITE_P(
    Directory, RefusedChange,
    ::testing::Values(
        RefusalCase{"valueAlreadyPresent", JSMITH, dsaTelephoneNumber, dsaaAdd, "555-0100", ndserr::DUPLICATE_VALUE},
        RefusalCase{"noSuchValue", JSMITH, dsaTelephoneNumber, dsaaRemove, "555-9999", ndserr::NO_SUCH_VALUE},
        RefusalCase{"memberOfAUser", JSMITH, dsaMember, dsaaAdd, "CN=ADMIN.O=KAVEL", ndserr::ILLEGAL_ATTRIBUTE},
        RefusalCase{"loginScriptOfAGroup", ".CN=STAFF.O=KAVEL", dsaLoginScript, dsaaEdit, "MAP F:=SYS:",
                    ndserr::ILLEGAL_ATTRIBUTE},
        RefusalCase{"noSuchEntry", ".CN=NOBODY.O=KAVEL", dsaDescription, dsaaAdd, "x", ndserr::NO_SUCH_ENTRY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NdsTest, readersLeaveTheirValueAloneWhenNothingIsRead) {
    std::string text = "kept";
    std::int32_t number = 42;
    TNWDSPathInfo path{1, "V", "P"};
    // KLEE has no Title. Each failed reader sets lasterror and leaves its output as it was.
    EXPECT_FALSE(ndsGetStringAttr("", KLEE, dsaTitle, text));
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ATTRIBUTE);
    EXPECT_FALSE(ndsGetIntegerAttr("", ".CN=NOBODY.O=KAVEL", dsaLoginGraceLimit, number));
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
    EXPECT_FALSE(ndsGetPathAttr("", KLEE, dsaHomeDirectory, path));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 42);
    EXPECT_EQ(path.VolumeName, "V");
}

// ---- reads over several replies, and the caller's context

struct ReplyCase {
    const char* name;
    std::size_t replySize;
    // The expected result of the string reader for this reply size.
    const char* telephone;  // what the string reader gives
};

class StringOverReplies : public NdsTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(StringOverReplies, theFirstValueOfTheLastReplyStands) {
    // At 20 bytes each telephone number comes in its own reply and the reader keeps the first
    // value of the last reply, so it yields the second number. At 4096 both arrive together and
    // the first stands.
    emu::setReplySize(GetParam().replySize);
    std::string value;
    EXPECT_TRUE(ndsGetStringAttr(SALES, "JSMITH", dsaTelephoneNumber, value));
    EXPECT_EQ(value, GetParam().telephone);
}

INSTANTIATE_TEST_SUITE_P(Replies, StringOverReplies,
                         ::testing::Values(ReplyCase{"oneReply", 4096, "555-0100"},
                                           ReplyCase{"aReplyPerValue", 20, "555-0199"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NdsTest, theBasicReaderWorksInTheCallersContextAlone) {
    // The default goes back to O=KAVEL after naming the handle, so the checks below show the read
    // used the handle's context and left the default alone.
    ASSERT_TRUE(ndsSetContext("O=KAVEL"));
    NWDSContextHandle mine = ndsGetContextHandle();
    ASSERT_TRUE(ndsSetContextName(mine, SALES));  // also makes SALES the default context
    ASSERT_TRUE(ndsSetContext("O=KAVEL"));
    const std::size_t contexts = emu::liveContexts();
    emu::clearTrace();

    char name[128] = {};
    // JSMITH is found only relative to SALES, proving the handle's own context was used.
    EXPECT_TRUE(ndsGetObjAttr(mine, "JSMITH", dsaFullName, name, sizeof name));  // found in SALES only
    EXPECT_STREQ(name, "John Smith");
    // The read reused the caller's handle: no context was created, duplicated or freed, and no
    // buffer was left allocated.
    EXPECT_EQ(emu::callCount("NWDSCreateContext") + emu::callCount("NWDSDuplicateContext") +
                  emu::callCount("NWDSFreeContext"),
              0u);
    EXPECT_EQ(emu::liveContexts(), contexts);
    EXPECT_EQ(emu::liveBuffers(), 0u);
    EXPECT_EQ(ndsGetContextName(), "O=KAVEL");
    ndsFreeContext(mine);
}

TEST_F(NdsTest, multiValuedReadOfAnEmptyAttributeAppendsNothing) {
    TNWDSValueList values;
    // The seed value carries its zero so texts can read it.
    values.push_back({'x', 0});
    // True: the caller's list was not empty to begin with.
    EXPECT_TRUE(ndsGetMultiAttr("", KLEE, dsaTelephoneNumber, values));
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ATTRIBUTE);
}

// ---- values longer than the read buffers

TEST_F(NdsTest, longValuesAreCutToTheReadBuffers) {
    const std::string description(200, 'd');
    ASSERT_TRUE(ndsCreateStringAttr("", JSMITH, dsaDescription, description));
    std::string text;
    EXPECT_TRUE(ndsGetStringAttr("", JSMITH, dsaDescription, text));
    // A 200-character value comes back as its first 127 characters.
    EXPECT_EQ(text, description.substr(0, 127));

    const std::string volume(100, 'V'), where(120, 'P');
    ASSERT_TRUE(ndsModifyPathAttr("", JSMITH, dsaHomeDirectory, {0, volume, where}));
    TNWDSPathInfo path;
    EXPECT_TRUE(ndsGetPathAttr("", JSMITH, dsaHomeDirectory, path));
    // Volume and path are each cut to 47 characters.
    EXPECT_EQ(path.VolumeName, volume.substr(0, 47));
    EXPECT_EQ(path.Path, where.substr(0, 47));

    // A buffer smaller than the value: the bytes past it stay as they were.
    char small[8];
    // The '#' fill shows which bytes the reader writes: with a size of 5 it writes John and a
    // terminating zero, and bytes 5 to 7 stay untouched.
    std::memset(small, '#', sizeof small);
    NWDSContextHandle context = ndsGetContextHandle();
    EXPECT_TRUE(ndsGetObjAttr(context, JSMITH, dsaFullName, small, 5));
    ndsFreeContext(context);
    EXPECT_STREQ(small, "John");
    EXPECT_EQ(std::string(small + 5, 3), "###");
}

// ---- login scripts through their stream

TEST_F(NdsTest, aLoginScriptIsReadAndReplacedThroughItsStream) {
    std::unique_ptr<kavel::rtl::THandleStream> stream;
    // The stream is handed over through a unique_ptr that the call fills.
    ASSERT_TRUE(ndsOpenAttrStream(SALES, "JSMITH", dsaLoginScript, stream));
    std::string script;
    EXPECT_TRUE(stream->readAll(script));
    EXPECT_EQ(script, "MAP F:=FS4A/SYS:HOME\\JSMITH");
    ASSERT_TRUE(stream->writeAll("MAP G:=FS4A/SYS:PUBLIC\r\nWRITE \"Hi\""));
    // The stream leaves the handle open for the caller.
    EXPECT_EQ(winapi::_lclose(stream->handle()), 0);

    // The directory now answers with the new script, and the file lies in the network's own folder.
    TNWDSValueList values;
    ASSERT_TRUE(ndsGetMultiAttr(SALES, "JSMITH", dsaLoginScript, values));
    EXPECT_THAT(texts(values), ElementsAre("MAP G:=FS4A/SYS:PUBLIC\r\nWRITE \"Hi\""));
    // Stream attributes live as files in nds_streams under the emulated network directory; one
    // user's script is one file.
    const auto folder = std::filesystem::path(emu::networkDirectory()) / "nds_streams";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    EXPECT_THAT(files, ElementsAre("S00000001.STR"));

    // Opened again, it reads what was written; a shorter script leaves nothing of the longer one behind.
    ASSERT_TRUE(ndsOpenAttrStream(SALES, "JSMITH", dsaLoginScript, stream));
    EXPECT_TRUE(stream->readAll(script));
    EXPECT_EQ(script, "MAP G:=FS4A/SYS:PUBLIC\r\nWRITE \"Hi\"");
    // The shorter script must fully replace the longer one.
    ASSERT_TRUE(stream->writeAll("EXIT"));
    winapi::_lclose(stream->handle());
    EXPECT_THAT(valuesOf(dsaLoginScript), ElementsAre("EXIT"));

    // A change through the directory reaches the stream too.
    ASSERT_TRUE(ndsModifyStringAttr("", JSMITH, dsaLoginScript, "MAP H:=FS4A/SYS:"));
    ASSERT_TRUE(ndsOpenAttrStream("", JSMITH, dsaLoginScript, stream));
    EXPECT_TRUE(stream->readAll(script));
    winapi::_lclose(stream->handle());
    EXPECT_EQ(script, "MAP H:=FS4A/SYS:");

    // The user removed, its script goes with it: nothing of it stays in the network's folder.
    ASSERT_TRUE(ndsRemoveObject("", JSMITH));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(NdsTest, aStreamOpensOnlyOnAStreamAttributeOfAnObject) {
    std::unique_ptr<kavel::rtl::THandleStream> stream;
    // A missing object gives NO_SUCH_ENTRY, Full Name has no stream syntax, and a group has no
    // login script. After all three, the pointer is still null and no file was made.
    EXPECT_FALSE(ndsOpenAttrStream("", ".CN=NOBODY.O=KAVEL", dsaLoginScript, stream));
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
    EXPECT_FALSE(ndsOpenAttrStream("", JSMITH, dsaFullName, stream));
    EXPECT_EQ(lasterror, ndserr::INVALID_ATTR_SYNTAX);
    EXPECT_FALSE(ndsOpenAttrStream("", ".CN=STAFF.O=KAVEL", dsaLoginScript, stream));
    EXPECT_EQ(lasterror, ndserr::ILLEGAL_ATTRIBUTE);
    EXPECT_EQ(stream, nullptr);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(emu::networkDirectory()) / "nds_streams" /
                                         "S00000001.STR"));
}

// ---- the Full Name the client-calls unit reads

TEST_F(NdsTest, fullNameComesFromTheDirectoryWhenItIsInUse) {
    // isNDS switches fullName between the directory and the bindery. With it false, the name is
    // looked up without a single NWDSRead.
    kavel::isNDS = true;
    EXPECT_EQ(kavel::fullName(0, JSMITH), "John Smith");
    // No Full Name in the directory: the bindery's answer, the name upper-cased when it has none.
    EXPECT_EQ(kavel::fullName(0, " nosuchuser "), "NOSUCHUSER");
    kavel::isNDS = false;
    emu::clearTrace();
    kavel::fullName(0, JSMITH);
    EXPECT_EQ(emu::callCount("NWDSRead"), 0u);
}

}  // namespace
