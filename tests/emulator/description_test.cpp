// Import and export of network descriptions: what an export writes comes back unchanged, every value survives
// the database, and a description that cannot be kept is refused naming the file, the field and the reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include <kavelemu/networkdir.h>

#include <kavel/client/nwbuffer.h>

#include "calls/api.h"
#include "emulator_fixture.h"
#include "model/description.h"
#include "model/passwords.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace emulator_test;

namespace {

using ordered_json = nlohmann::ordered_json;

// A description with one value of every kind that could be lost or bent on its way through the database.
emu::desc::Network awkwardNetwork() {
    namespace d = emu::desc;
    // The network holds a tree, one server with bindery, volume, queue, connection, console and
    // NLM entries, and a workstation that uses them.
    d::Network net;
    net.trees.push_back({"TREE_1", {}});
    // An object whose attributes include one with no values, an ID at the top of 32 bits, and a
    // stored password hash.
    net.trees[0].add({{"CN=Ren\xE9.O=ORG", "User"},
                      {{"Full Name", {"Ren\xE9 \"R\" Z\xFCrcher"}}, {"Empty", {}}},
                      0xFFFFFFFF,
                      emu::passwords::hash("TREE\xA7")});

    d::Server s;
    s.name = "SRV";
    s.major = 4;
    s.minor = 2;
    s.revision = 7;
    s.tree = "TREE_1";
    s.maxConnections = 10;
    s.peakConnections = 3;
    s.serialNumber = 0xDEADBEEF;
    s.applicationNumber = 0xFFFF;
    s.loginsEnabled = false;
    // A negative offset of 400 days, -34560000 seconds, checks that a signed value survives.
    s.clockOffset = -86400 * 400;
    // 0xFFFFFFFF is the largest 32-bit counter value.
    s.cacheStats = {{"hits", 0xFFFFFFFF}, {"upTime", 1}};
    s.serverStats = {{"status", 1}};

    // Two objects share the name TWIN with different types, so only their IDs tell them apart;
    // only the first has a password.
    d::BinderyObject twinA{{0x10, "TWIN", nwobj::USER, 0, 0x31, false}, emu::passwords::hash("PW\xA7"), {}};
    d::BinderyObject twinB{{0x20, "TWIN", nwobj::PRINT_SERVER, 1, 0x44, false}, std::nullopt, {}};
    d::BinderyObject group{{0x30, "GRP", nwobj::GROUP, 0, 0x31, false}, std::nullopt, {}};
    // The set holds a 0 slot and an ID no object has, 0x99999999; both must come back in place and
    // in order.
    d::Property members{"GROUP_MEMBERS", emu::Property::SET, 0x31, {}, {0x10, 0, 0x20, 0x99999999}};
    // Binary bytes including 0 and 0xFF.
    d::Property binary{"BLOB", emu::Property::DYNAMIC, 0x22, {0, 1, 2, 0xFF}, {}};
    d::Property text{"IDENTIFICATION", 0, 0x20, {}, {}};
    text.setText("Gr\xFCppe");
    // A 200-byte value that the test below expects to take two segments; its first byte is set so
    // that it is not all zero.
    d::Property twoSegments{"NOTE", 0, 0x31, std::vector<std::uint8_t>(200, 0), {}};
    twoSegments.bytes[0] = 'x';
    group.properties = {{"GROUP_MEMBERS", members}, {"BLOB", binary}, {"IDENTIFICATION", text}, {"NOTE", twoSegments}};
    s.bindery.add(twinA);
    s.bindery.add(twinB);
    s.bindery.add(group);
    // Queue object 0x40, which the queue below refers to.
    s.bindery.add({{0x40, "Q", nwobj::PRINT_QUEUE, 0, 0x31, false}, std::nullopt, {}});

    // Two trustee entries, one on a path with a backslash and one on an empty path; the second has
    // rights 0x01, checked below.
    s.volumes.push_back({{0, "SYS", 512, 100, 0, 10, 1, true, false}, {{"A\\B", 0x20, 0x1FF}, {"", 0x10, 0x01}}, {}, {}, {}});
    d::Queue q;
    q.queue = 0x40;
    q.nextJobNumber = 9;
    d::QueueJob job;
    job.number = 8;
    job.client = 0x10;
    job.clientStation = 2;
    job.targetServer = 0x20;
    job.executeAt = emu::DateTime{2001, 2, 28, 23, 59, 58};
    job.entered = emu::DateTime{1999, 12, 31, 0, 0, 0};
    job.control = 0xC8;
    job.description = "Long job";
    job.copies = 3;
    job.dataFile = "JOB8";
    q.jobs.push_back(job);
    // Job 3 is added after job 8 and without executeAt, so the list is out of numeric order and
    // has one missing optional value.
    job.number = 3;
    job.executeAt.reset();
    q.jobs.push_back(job);
    s.queues.emplace(q.queue, q);

    d::Connection c;
    c.number = 10;
    c.object = 0x20;
    // A leap day, 2000-02-29, must be kept as a valid date.
    c.loginTime = {2000, 2, 29, 12, 0, 1};
    c.station = {0xFFFFFFFE, {1, 2, 3, 4, 5, 6}, 0x8001};
    c.broadcastMode = emu::BroadcastMode::Stored;
    // An empty message, which the test below keeps apart from having no message.
    c.message = "";
    // 0xFFFFFFFFFFFF is the largest value of a 48-bit byte counter.
    c.bytesRead = 0xFFFFFFFFFFFF;
    c.requests = 7;
    // A negative value in projected.
    c.projected = -5;
    s.connections.emplace(c.number, c);
    // The first console text holds a tab; the second entry is older yet listed later and must stay
    // second.
    s.console.push_back({{1998, 1, 1, 0, 0, 0}, 10, "TWIN", "tab\there"});
    s.console.push_back({{1997, 1, 1, 0, 0, 0}, 0, "", "older, but later"});
    // NLM 3 is listed before NLM 1, so order is not taken from the IDs.
    s.nlms.push_back({3, "X.NLM", "Ex", 1, 2, 3, {1996, 8, 1, 0, 0, 0}, ""});
    s.nlms.push_back({1, "A.NLM", "", 0, 0, 0, {1996, 8, 1, 0, 0, 0}, ""});
    s.parameters["Some Parameter"] = "ON";
    net.servers.emplace(s.name, std::move(s));

    net.workstation.address = {0x0000ABCD, {0, 0, 0x1B, 0x2C, 0x3D, 0x4E}, 0x4003};
    net.workstation.errorMode = 2;
    net.workstation.maxConnections = 8;
    // Workstation handle 5 points at SRV's connection 10 and is not licensed. Handle 5 is then the
    // primary connection and carries drive Q.
    net.workstation.connections.emplace(5, emu::desc::ClientConnection{5, "SRV", 10, false});
    net.workstation.primary = 5;
    net.workstation.preferredServer = "SRV";
    net.workstation.drives.emplace('Q', emu::desc::DriveMapping{'Q', 5, "SYS:A\\B"});
    return net;
}

// Imports text as a description in a folder of its own and exports it again.
std::string roundTrip(const TempDir& dir, const std::string& text) {
    // Imports into dir/net, exports, and then removes net, so the same TempDir can serve another
    // round trip.
    writeFile(dir.path() / "network.json", text);
    emu::importNetwork((dir.path() / "network.json").string(), (dir.path() / "net").string());
    std::string out = emu::exportNetwork((dir.path() / "net").string());
    fs::remove_all(dir.path() / "net");
    return out;
}

}  // namespace

// Writing, importing and exporting must give back byte-identical text. The exported text is then
// read again to check single values.
TEST(Description, everyValueSurvivesImportAndExport) {
    TempDir dir;
    const emu::desc::Network original = awkwardNetwork();
    const std::string text = original.write();
    const std::string again = roundTrip(dir, text);
    EXPECT_EQ(again, text);

    writeFile(dir.path() / "again.json", again);
    emu::desc::Network net = emu::desc::Network::read(dir.path() / "again.json");
    const emu::desc::Server& s = net.servers.at("SRV");
    EXPECT_EQ(s.clockOffset, -86400 * 400);
    EXPECT_EQ(s.cacheStats.at("hits"), 0xFFFFFFFFu);
    const emu::desc::BinderyObject* group = s.bindery.find(0x30);
    ASSERT_NE(group, nullptr);
    // The 0 slot and the unknown ID come back in their places.
    EXPECT_THAT(group->property("GROUP_MEMBERS")->slots, ElementsAre(0x10u, 0u, 0x20u, 0x99999999u));
    EXPECT_THAT(group->property("BLOB")->bytes, ElementsAre(0, 1, 2, 0xFF));
    // The 200 bytes are still two segments after storage.
    EXPECT_EQ(group->property("NOTE")->segmentCount(), 2u);
    EXPECT_TRUE(emu::passwords::verify(*s.bindery.find(0x10)->password, "PW\xA7"));
    // An object given no password still has none after the round trip.
    EXPECT_FALSE(s.bindery.find(0x20)->password.has_value());
    // Lists keep the order they were given in, whatever their keys.
    EXPECT_EQ(s.queues.at(0x40).jobs.at(0).number, 8u);
    EXPECT_FALSE(s.queues.at(0x40).jobs.at(1).executeAt.has_value());
    EXPECT_EQ(s.console.at(1).text, "older, but later");
    EXPECT_EQ(s.nlms.at(1).fileName, "A.NLM");
    EXPECT_EQ(s.volumes.at(0).trustees.at(1).rights, 0x01);
    EXPECT_EQ(s.connections.at(10).message, std::optional<std::string>(""));  // an empty message still waits
    EXPECT_FALSE(net.workstation.connections.at(5).licensed);
    // The lookup uses a lower-case name to find the object stored with upper-case types and
    // values.
    const emu::desc::NdsObject* rene = net.trees.at(0).find("cn=ren\xE9.o=org");
    // The attribute given no values is kept, as an empty list.
    EXPECT_THAT(rene->attributes.at("Empty"), ElementsAre());
    EXPECT_EQ(rene->id, 0xFFFFFFFFu);
    EXPECT_TRUE(emu::passwords::verify(*rene->password, "TREE\xA7"));
}

// The first export is compared as parsed JSON, since its layout may differ from the hand-written
// source. A second round trip must then reproduce its text exactly.
TEST(Description, theSmallNetworkComesBackAsItWasWritten) {
    TempDir dir;
    const std::string source = readFile(SMALL / "network.json");
    const std::string exported = roundTrip(dir, source);
    EXPECT_EQ(ordered_json::parse(exported), ordered_json::parse(source));
    EXPECT_EQ(roundTrip(dir, exported), exported);
}

// The small network as a Danish workstation of code page 850 sees it, with a user SØREN: Ø is byte 0x9D
// there and ¥ in code page 437, so a text taken in the wrong page would show.
ordered_json danishNetwork() {
    ordered_json j = ordered_json::parse(readFile(SMALL / "network.json"));
    j["workstation"]["codePage"] = 850;
    // A user whose ID, 0x0100A5A5, is used below to find it again in the export.
    j["servers"][0]["bindery"].push_back({{"id", "0x0100A5A5"},
                                          {"name", "S\xC3\x98REN"},
                                          {"type", "user"},
                                          {"properties", {{"IDENTIFICATION", "S\xC3\xB8ren \xC3\x86r\xC3\xB8"}}}});
    j["servers"][0]["console"].push_back({{"time", "1998-01-01 00:00:00"}, {"text", "Hej S\xC3\xB8ren"}});
    return j;
}

TEST(Description, textsAreKeptInTheWorkstationsCodePageAndComeBackInUtf8) {
    TempDir dir;
    // The whole small network is copied so the volumes exist, and then its description is
    // replaced.
    fs::copy(SMALL, dir.path() / "net", fs::copy_options::recursive);
    const ordered_json source = danishNetwork();
    writeFile(dir.path() / "net" / "network.json", source.dump(1));
    emu::openNetworkCopy((dir.path() / "net").string());

    // The network holds code page 850's bytes: Ø 0x9D, ø 0x9B, Æ 0x92.
    EXPECT_EQ(value("SELECT hex(name) FROM objects WHERE server = 'FS3' AND hex(name) LIKE '53%52454E'"), "539D52454E");
    EXPECT_EQ(value("SELECT hex(text) FROM console WHERE server = 'FS3' AND hex(text) LIKE '48656A20%'"),
              "48656A20539B72656E");
    // The client reports the page as its own, as a real one does from its locale.
    unsigned char locale[ndsrec::LOCALE_SIZE] = {};
    // The client fills a locale record, and the code page is read at its offset.
    emu::api::NWLlocaleconv(locale);
    EXPECT_EQ(nwbuf::readAt<nint32>(locale, ndsrec::LOCALE_CODE_PAGE), 850);

    // Exported, every text is the UTF-8 it was given as, and the page is kept.
    const ordered_json exported = ordered_json::parse(emu::exportNetwork(emu::networkDirectory()));
    EXPECT_EQ(exported["workstation"]["codePage"], 850);
    const ordered_json& bindery = exported["servers"][0]["bindery"];
    const auto soren = std::find_if(bindery.begin(), bindery.end(),
                                    [](const ordered_json& o) { return o["id"] == "0x0100A5A5"; });
    ASSERT_NE(soren, bindery.end());
    EXPECT_EQ((*soren)["name"], "S\xC3\x98REN");
    EXPECT_EQ((*soren)["properties"]["IDENTIFICATION"], "S\xC3\xB8ren \xC3\x86r\xC3\xB8");
    TempDir again;
    // A further round trip of the exported JSON changes nothing.
    EXPECT_EQ(exported, ordered_json::parse(roundTrip(again, exported.dump(1))));
}

// With no codePage given, export adds none, and the client reports 437.
TEST(Description, aDescriptionWithoutACodePageIsAUsOne) {
    TempDir dir;
    emu::importNetwork((SMALL / "network.json").string(), (dir.path() / "net").string());
    const ordered_json exported = ordered_json::parse(emu::exportNetwork((dir.path() / "net").string()));
    EXPECT_FALSE(exported["workstation"].contains("codePage"));
    emu::openNetworkCopy(SMALL.string());
    unsigned char locale[ndsrec::LOCALE_SIZE] = {};
    emu::api::NWLlocaleconv(locale);
    EXPECT_EQ(nwbuf::readAt<nint32>(locale, ndsrec::LOCALE_CODE_PAGE), 437);
}

TEST(Description, plainPasswordsAreKeptOnlyInTheirOneWayForm) {
    TempDir dir;
    ordered_json j = ordered_json::parse(readFile(SMALL / "network.json"));
    // Index 2 is ALICE in the small network, which the next line asserts.
    ordered_json& alice = j["servers"][0]["bindery"][2];
    ASSERT_EQ(alice["name"], "ALICE");
    alice.erase("passwordHash");
    alice["password"] = "Plain Text 1";
    writeFile(dir.path() / "network.json", j.dump(1));
    emu::importNetwork((dir.path() / "network.json").string(), (dir.path() / "net").string());

    // The whole database file is searched as bytes, so the plain text must appear nowhere in it.
    EXPECT_EQ(readFile(dir.path() / "net" / "network.db").find("Plain Text 1"), std::string::npos);
    const std::string exported = emu::exportNetwork((dir.path() / "net").string());
    EXPECT_EQ(exported.find("Plain Text 1"), std::string::npos);
    // Export writes only passwordHash, never a password key.
    EXPECT_EQ(exported.find("\"password\""), std::string::npos);
    const std::string stored = ordered_json::parse(exported)["servers"][0]["bindery"][2]["passwordHash"];
    EXPECT_TRUE(emu::passwords::verify(stored, "Plain Text 1"));
    // The hash verifies the exact text only; a change of case fails.
    EXPECT_FALSE(emu::passwords::verify(stored, "plain text 1"));
}

TEST(Description, importCopiesTheFilesAndRefusesAnOccupiedDirectory) {
    TempDir dir;
    const fs::path target = dir.path() / "net";
    // Import copies the volume and queue files along with the database.
    emu::importNetwork((SMALL / "network.json").string(), target.string());
    EXPECT_EQ(readFile(target / "volumes" / "FS3" / "VOL1" / "DATA" / "REPORT.TXT"),
              readFile(SMALL / "volumes" / "FS3" / "VOL1" / "DATA" / "REPORT.TXT"));
    EXPECT_TRUE(fs::exists(target / "queues" / "FS3" / "LASER_Q" / "00000001.JOB"));
    // The database is readable and writable by its owner alone.
    EXPECT_EQ(fs::status(target / "network.db").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // An occupied directory is left as it is, and nothing half-built stays behind beside it.
    writeFile(target / "mine.txt", "keep me");
    // The target now holds a file, so import throws and leaves the file as it is.
    EXPECT_THROW(emu::importNetwork((SMALL / "network.json").string(), target.string()), std::runtime_error);
    EXPECT_EQ(readFile(target / "mine.txt"), "keep me");
    // Only net remains in dir, so the failed import left no temporary directory beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // An empty one is taken.
    fs::create_directory(dir.path() / "empty");
    // An existing but empty directory is accepted as a target.
    emu::importNetwork((SMALL / "network.json").string(), (dir.path() / "empty").string());
    EXPECT_TRUE(fs::exists(dir.path() / "empty" / "network.db"));
}

// ---- refused descriptions

struct BadDescription {
    const char* name;
    // Edits the parsed small network.
    std::function<void(ordered_json&)> edit;  // changes a good description
    std::string expected;                     // part of the message
    // Runs on the dumped text after edit, for faults a JSON object cannot hold, such as a key
    // given twice or a number beyond a double.
    std::function<void(std::string&)> textEdit = {};  // then changes its text
};

class RefusedDescription : public ::testing::TestWithParam<BadDescription> {};

// servers[0] is FS3 in the small network, which is why the messages name servers[FS3].
ordered_json& fs3(ordered_json& j) { return j["servers"][0]; }
ordered_json& adminObject(ordered_json& j) { return j["trees"][0]["objects"][0]; }

// Every refusal must name the file, followed by ": ", and contain the expected part, and the
// target directory must not exist afterwards.
TEST_P(RefusedDescription, namesTheFileTheFieldAndTheReason) {
    TempDir dir;
    ordered_json j = ordered_json::parse(readFile(SMALL / "network.json"));
    GetParam().edit(j);
    const fs::path file = dir.path() / "network.json";
    // dump(1) writes a colon and a space between key and value, which is the layout the textEdit
    // searches rely on.
    std::string text = j.dump(1);
    if (GetParam().textEdit) GetParam().textEdit(text);
    writeFile(file, text);
    try {
        emu::importNetwork(file.string(), (dir.path() / "net").string());
        // Reached only if the import succeeded, which fails the case.
        FAIL() << "imported";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(file.string() + ": "));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().expected));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "net"));
}

// Messages give a path to the field: an index until a name is known, as in servers[0], and the
// name after that, as in servers[FS3].bindery[GUEST]. The cases cover unknown keys, reused IDs,
// missing or ambiguous references, dates, code pages, counter and version ranges, names that would
// form paths, passwords and directory objects.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedDescription,
    ::testing::Values(
        BadDescription{"MisspeltKey", [](ordered_json& j) { fs3(j)["maxConections"] = 5; },
                       "servers[0]: unknown key \"maxConections\""},
        BadDescription{"DuplicateObjectId", [](ordered_json& j) { fs3(j)["bindery"][1]["id"] = "0x00000001"; },
                       "servers[FS3].bindery[GUEST]: object ID of GUEST is used twice"},
        BadDescription{"UnknownMember",
                       [](ordered_json& j) { fs3(j)["bindery"][2]["properties"]["GROUPS_I'M_IN"].push_back("NOBODY"); },
                       "no object named NOBODY"},
        BadDescription{"AmbiguousReference",
                       [](ordered_json& j) { fs3(j)["bindery"][2]["properties"]["GROUPS_I'M_IN"].push_back("HYBRID"); },
                       "HYBRID names several objects: use its ID"},
        BadDescription{"ConnectionBeyondMaximum", [](ordered_json& j) { fs3(j)["connections"][0]["number"] = 21; },
                       "servers[FS3].connections[21]: connection number beyond the server's maximum"},
        BadDescription{"LowerCaseName", [](ordered_json& j) { fs3(j)["bindery"][2]["name"] = "alice"; },
                       "names are upper case: alice"},
        BadDescription{"ImpossibleDate",
                       [](ordered_json& j) { fs3(j)["connections"][0]["login"] = "1998-02-30 10:00:00"; },
                       "not a date and time"},
        BadDescription{"DateBeyondTheClientsYears",
                       [](ordered_json& j) { fs3(j)["connections"][0]["login"] = "2156-01-01 00:00:00"; },
                       "connections[1].login: a date lies between 1900 and 2155"},
        // The euro sign has no byte in code page 437: refused naming the value, never kept as '?'.
        BadDescription{"CharacterTheCodePageCannotHold",
                       [](ordered_json& j) {
                           // The console entry is added so that console[0] is the one that cannot
                           // be converted.
                           fs3(j)["console"].push_back({{"time", "1998-01-01 00:00:00"}, {"text", "5 \xE2\x82\xAC"}});
                       },
                       "console[0].text: \"5 \xE2\x82\xAC\" holds '\xE2\x82\xAC', which code page 437 cannot hold"},
        // A password is not repeated, not even in a message about itself.
        BadDescription{"PasswordTheCodePageCannotHold",
                       [](ordered_json& j) {
                           fs3(j)["bindery"][2].erase("passwordHash");
                           // The message names only the offending character and the field, never
                           // the password text.
                           fs3(j)["bindery"][2]["password"] = "Pa\xE2\x82\xACss";
                       },
                       "bindery[ALICE].password: the text holds '\xE2\x82\xAC', which code page 437 cannot hold"},
        BadDescription{"UnknownCodePage", [](ordered_json& j) { j["workstation"]["codePage"] = 1252; },
                       "workstation.codePage: code page 1252 is not one this client has tables for (437, 850, 852, "
                       "865)"},
        BadDescription{"CodePageNotANumber", [](ordered_json& j) { j["workstation"]["codePage"] = "850"; },
                       "workstation.codePage: a code page is a number"},
        BadDescription{"UnknownCounter", [](ordered_json& j) { fs3(j)["statistics"]["cache"]["hitz"] = 1; },
                       "unknown counter \"hitz\""},
        BadDescription{"CounterBeyondItsField",
                       [](ordered_json& j) { fs3(j)["statistics"]["cache"]["hits"] = 4294967296; },
                       "statistics.cache.hits: number out of range"},
        BadDescription{"ByteCounterBeyond48Bits",
                       [](ordered_json& j) { fs3(j)["connections"][0]["bytesRead"] = "0x1000000000000"; },
                       "byte counters have 48 bits"},
        BadDescription{"ClockFarAhead", [](ordered_json& j) { fs3(j)["clockOffset"] = 9000000000; },
                       "servers[FS3].clockOffset: a clock runs at most 8000000000 seconds"},
        BadDescription{"ClockFarBehind", [](ordered_json& j) { fs3(j)["clockOffset"] = -9223372036854775807LL; },
                       "servers[FS3].clockOffset"},
        BadDescription{"VersionBeyondAByte", [](ordered_json& j) { fs3(j)["version"] = "3.300"; },
                       "servers[FS3].version: version numbers go up to 255"},
        BadDescription{"NlmVersionBeyondAByte",
                       [](ordered_json& j) {
                           // The middle part of the version exceeds a byte.
                           fs3(j)["nlms"] = ordered_json::array({{{"id", 1}, {"file", "A.NLM"}, {"version", "4.99999.1"}}});
                       },
                       "nlms[0].version"},
        BadDescription{"NumberTooLarge", [](ordered_json& j) { fs3(j)["maxConnections"] = 70000; },
                       "number out of range"},
        BadDescription{"ServerOfAMissingTree", [](ordered_json& j) { j["trees"] = ordered_json::array(); },
                       "no tree named KAVEL_TREE"},
        BadDescription{"ConnectionToNowhere", [](ordered_json& j) { j["workstation"]["connections"][0]["number"] = 3; },
                       "the server has no connection of that number"},
        BadDescription{"PrimaryNotAttached", [](ordered_json& j) { j["workstation"]["primary"] = 7; },
                       "workstation.primary: no connection of that handle"},
        BadDescription{"JobFileOutsideItsFolder",
                       [](ordered_json& j) { fs3(j)["queues"][0]["jobs"][0]["data"] = "../../network.json"; },
                       "jobs[0].data: a job's data file is a plain file name"},
        BadDescription{"ServerNameClimbingOut", [](ordered_json& j) { fs3(j)["name"] = ".."; },
                       "servers[0].name: a name that is a folder"},
        BadDescription{"ServerNameWithASlash", [](ordered_json& j) { fs3(j)["name"] = "A/B"; },
                       "servers[0].name: a name that is a folder"},
        BadDescription{"VolumeNameWithABackslash", [](ordered_json& j) { fs3(j)["volumes"][0]["name"] = "S\\Y"; },
                       ".name: a name that is a folder"},
        BadDescription{"QueueNamedLikeAPath",
                       [](ordered_json& j) {
                           // The bindery object and the queue's reference are both renamed, so the
                           // only fault left is the name itself.
                           for (auto& o : fs3(j)["bindery"])
                               if (o["name"] == "LASER_Q") o["name"] = "/ETC";
                           // The queue refers to its object by the new name.
                           fs3(j)["queues"][0]["queue"] = "/ETC";
                       },
                       ".queue: a name that is a folder"},
        BadDescription{"DuplicateKey", [](ordered_json&) {}, "servers[0].bindery[2]: the key \"name\" is given twice",
                       [](std::string& text) {
                           const std::string alice = "\"name\": \"ALICE\"";
                           // Puts a second "name" key right after ALICE's, which the parser must
                           // report instead of keeping one of them.
                           text.replace(text.find(alice), alice.size(), alice + ", \"name\": \"MALLORY\"");
                       }},
        // Beyond what any number field holds: refused as a bad description, not thrown past the reader.
        BadDescription{"NumberBeyondEveryRange", [](ordered_json& j) { fs3(j)["maxConnections"] = 1; },
                       "number overflow",
                       [](std::string& text) {
                           const std::string field = "\"maxConnections\": 1,";
                           // 1e999 is beyond every number type, and the reader must turn that into
                           // a refusal.
                           text.replace(text.find(field), field.size(), "\"maxConnections\": 1e999,");
                       }},
        BadDescription{"PasswordAndHash", [](ordered_json& j) { fs3(j)["bindery"][2]["password"] = "x"; },
                       "give password or passwordHash, not both"},
        BadDescription{"BadPasswordHash",
                       [](ordered_json& j) { fs3(j)["bindery"][2]["passwordHash"] = "pbkdf2-sha256$0$00$00"; },
                       "servers[FS3].bindery[ALICE].passwordHash: not a password hash"},
        BadDescription{"DirectoryValueOutsideItsSyntax",
                       [](ordered_json& j) { adminObject(j)["attributes"]["Login Disabled"] = {"maybe"}; },
                       "objects[0].attributes.Login Disabled[0]: not a value of the attribute's syntax"},
        BadDescription{"DirectoryNameWithoutTypes", [](ordered_json& j) { adminObject(j)["dn"] = "ADMIN.KAVEL"; },
                       "objects[0].dn: a distinguished name is typeful"},
        BadDescription{"TwoDirectoryObjectsOfOneTypelessName",
                       [](ordered_json& j) {
                           // A second object whose name differs from the admin object's only in
                           // its types, which the reader must refuse.
                           j["trees"][0]["objects"].push_back({{"dn", "OU=ADMIN.O=KAVEL"}, {"class", "Organizational Unit"}});
                       },
                       "dn: another object has this name"},
        BadDescription{"DirectorysOwnAttributeGiven",
                       [](ordered_json& j) { adminObject(j)["attributes"]["[Password]"] = {"SECRET"}; },
                       "attributes.[Password]: not an attribute name"},
        BadDescription{"DirectoryPasswordAndHash", [](ordered_json& j) { adminObject(j)["password"] = "x"; },
                       "trees[KAVEL_TREE].objects[0]: give password or passwordHash, not both"},
        BadDescription{"TrusteeTwice",
                       [](ordered_json& j) {
                           auto& trustees = fs3(j)["volumes"][0]["trustees"];
                           // Repeats the first trustee entry unchanged.
                           trustees.push_back(trustees[0]);
                       },
                       "trustee listed twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedFile, whatIsNoPlainFileOfReasonableSizeIsNeverRead) {
    TempDir dir;
    const fs::path net = dir.path() / "net";
    // Not JSON, or cut short.
    writeFile(dir.path() / "cut.json", "{\"workstation\": ");
    // A description cut short throws and is not imported.
    EXPECT_THROW(emu::importNetwork((dir.path() / "cut.json").string(), net.string()), std::runtime_error);
    // A folder, a FIFO, a device: refused without waiting or reading.
    for (const fs::path& p : {dir.path(), fs::path("/dev/zero")})
        EXPECT_THAT([&] { emu::importNetwork(p.string(), net.string()); },
                    ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("not a regular file")))
            << p;
    // A FIFO would block a reader that opens it, so it must be refused by its type first.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    EXPECT_THAT([&] { emu::importNetwork((dir.path() / "fifo").string(), net.string()); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("not a regular file")));
    // Larger than the limit: refused by its size, before a byte is read.
    const fs::path big = dir.path() / "big.json";
    writeFile(big, "{}");
    // Extends the file to one byte past MAX_DESCRIPTION_SIZE without writing data, and the message
    // states the limit as 64 MiB.
    fs::resize_file(big, emu::desc::MAX_DESCRIPTION_SIZE + 1);
    EXPECT_THAT([&] { emu::importNetwork(big.string(), net.string()); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("larger than 64 MiB")));
    // None of the refused files left a target directory behind.
    EXPECT_FALSE(fs::exists(net));
}

TEST(RefusedFile, aLinkAmongTheVolumeFilesIsNotCopied) {
    TempDir dir;
    fs::copy(SMALL, dir.path() / "src", fs::copy_options::recursive);
    writeFile(dir.path() / "secret.txt", "outside");
    // A symlink inside the volumes points at a file outside the source tree.
    fs::create_symlink(dir.path() / "secret.txt", dir.path() / "src" / "volumes" / "FS3" / "SYS" / "LINK.TXT");
    // The copy stops at the link, naming it in the error, and no target directory remains.
    EXPECT_THAT([&] {
        emu::importNetwork((dir.path() / "src" / "network.json").string(), (dir.path() / "net").string());
    }, ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("LINK.TXT: a link")));
    EXPECT_FALSE(fs::exists(dir.path() / "net"));
}
