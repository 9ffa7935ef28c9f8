// The network model and its file: what a save writes comes back unchanged, a save never leaves a broken
// file behind, and a faulty file is refused with a message that points at the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "model/network.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const fs::path SMALL = fs::path(KAVEL_TEST_NETWORKS) / "small";

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kavel-model-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A network with one value of every kind that could be lost or bent on its way through the file.
emu::Network awkwardNetwork(const fs::path& dir) {
    emu::Network net;
    net.dir = dir;
    net.trees.push_back({"TREE_1", {}});
    net.trees[0].add({"CN=Ren\xE9.O=ORG", "User", {{"Full Name", {"Ren\xE9 \"R\" Z\xFCrcher"}}, {"Empty", {}}}});

    emu::Server s;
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
    s.clockOffset = -86400 * 400;
    s.cacheStats = {{"hits", 0xFFFFFFFF}, {"upTime", 1}};
    s.serverStats = {{"status", 1}};

    emu::BinderyObject twinA{0x10, "TWIN", emu::objtype::USER, 0, 0x31, std::string("PW\xA7"), {}};
    emu::BinderyObject twinB{0x20, "TWIN", emu::objtype::PRINT_SERVER, 1, 0x44, std::nullopt, {}};
    emu::BinderyObject group{0x30, "GRP", emu::objtype::GROUP, 0, 0x31, std::nullopt, {}};
    emu::Property members{"GROUP_MEMBERS", emu::Property::SET, 0x31, {}, {0x10, 0, 0x20, 0x99999999}};
    emu::Property binary{"BLOB", emu::Property::DYNAMIC, 0x22, {0, 1, 2, 0xFF}, {}};
    emu::Property text{"IDENTIFICATION", 0, 0x20, {}, {}};
    text.setText("Gr\xFCppe");
    emu::Property twoSegments{"NOTE", 0, 0x31, std::vector<std::uint8_t>(200, 0), {}};
    twoSegments.bytes[0] = 'x';
    group.properties = {{"GROUP_MEMBERS", members}, {"BLOB", binary}, {"IDENTIFICATION", text}, {"NOTE", twoSegments}};
    s.bindery.add(twinA);
    s.bindery.add(twinB);
    s.bindery.add(group);
    s.bindery.add({0x40, "Q", emu::objtype::PRINT_QUEUE, 0, 0x31, std::nullopt, {}});

    s.volumes.push_back({0, "SYS", 512, 100, 0, 10, 1, true, false, {{"A\\B", 0x20, 0x1FF}}});
    emu::Queue q;
    q.queue = 0x40;
    q.nextJobNumber = 9;
    emu::QueueJob job;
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
    s.queues.emplace(q.queue, q);

    emu::Connection c;
    c.number = 10;
    c.object = 0x20;
    c.loginTime = {2000, 2, 29, 12, 0, 1};
    c.station = {0xFFFFFFFE, {1, 2, 3, 4, 5, 6}, 0x8001};
    c.broadcastMode = emu::BroadcastMode::Stored;
    c.message = "";
    c.bytesRead = 0xFFFFFFFFFFFF;
    c.requests = 7;
    c.projected = -5;
    s.connections.emplace(c.number, c);
    s.console.push_back({{1998, 1, 1, 0, 0, 0}, 10, "TWIN", "tab\there"});
    s.nlms.push_back({3, "X.NLM", "Ex", 1, 2, 3, {1996, 8, 1, 0, 0, 0}, ""});
    s.parameters["Some Parameter"] = "ON";
    net.servers.emplace(s.name, std::move(s));

    net.workstation.address = {0x0000ABCD, {0, 0, 0x1B, 0x2C, 0x3D, 0x4E}, 0x4003};
    net.workstation.errorMode = 2;
    net.workstation.maxConnections = 8;
    net.workstation.connections.emplace(5, emu::ClientConnection{5, "SRV", 10, false});
    net.workstation.primary = 5;
    net.workstation.preferredServer = "SRV";
    net.workstation.drives.emplace('Q', emu::DriveMapping{5, "SYS:A\\B"});
    return net;
}

}  // namespace

TEST(NetworkFile, keepsEveryValueThroughSaveAndLoad) {
    TempDir dir;
    awkwardNetwork(dir.path()).save();
    emu::Network net = emu::Network::load(dir.path());

    const emu::Server& s = net.servers.at("SRV");
    EXPECT_EQ(s.major, 4);
    EXPECT_EQ(s.minor, 2);
    EXPECT_EQ(s.revision, 7);
    EXPECT_EQ(s.serialNumber, 0xDEADBEEF);
    EXPECT_EQ(s.applicationNumber, 0xFFFF);
    EXPECT_FALSE(s.loginsEnabled);
    EXPECT_EQ(s.clockOffset, -86400 * 400);
    EXPECT_EQ(s.cacheStats.at("hits"), 0xFFFFFFFFu);
    EXPECT_EQ(s.serverStats.at("status"), 1u);

    // Two objects share a name: references to them survive as IDs.
    const emu::BinderyObject* group = s.bindery.find(0x30);
    ASSERT_NE(group, nullptr);
    EXPECT_THAT(group->property("GROUP_MEMBERS")->slots, ElementsAre(0x10u, 0u, 0x20u, 0x99999999u));
    EXPECT_THAT(group->property("BLOB")->bytes, ElementsAre(0, 1, 2, 0xFF));
    EXPECT_EQ(group->property("BLOB")->flags, emu::Property::DYNAMIC);
    EXPECT_EQ(group->property("BLOB")->security, 0x22);
    EXPECT_EQ(group->property("IDENTIFICATION")->text(), "Gr\xFCppe");
    EXPECT_EQ(group->property("NOTE")->segmentCount(), 2u);
    EXPECT_EQ(s.bindery.find(0x10)->password, "PW\xA7");
    EXPECT_FALSE(s.bindery.find(0x20)->password.has_value());
    EXPECT_EQ(s.bindery.find(0x20)->flags, 1);
    EXPECT_EQ(s.bindery.find(0x20)->security, 0x44);

    ASSERT_EQ(s.volumes.size(), 1u);
    EXPECT_EQ(s.volumes[0].blockSize, 512u);
    EXPECT_TRUE(s.volumes[0].removable);
    EXPECT_FALSE(s.volumes[0].mounted);
    EXPECT_EQ(s.volumes[0].trustees[0].rights, 0x1FF);
    EXPECT_EQ(s.volumes[0].trustees[0].path, "A\\B");

    const emu::QueueJob& job = s.queues.at(0x40).jobs.at(0);
    EXPECT_EQ(job.targetServer, 0x20u);
    EXPECT_EQ(job.executeAt, (emu::DateTime{2001, 2, 28, 23, 59, 58}));
    EXPECT_EQ(job.control, 0xC8);
    EXPECT_EQ(job.copies, 3);
    EXPECT_EQ(s.queues.at(0x40).nextJobNumber, 9u);

    const emu::Connection& c = s.connections.at(10);
    EXPECT_EQ(c.object, 0x20u);
    EXPECT_EQ(c.loginTime, (emu::DateTime{2000, 2, 29, 12, 0, 1}));
    EXPECT_EQ(c.station.network, 0xFFFFFFFEu);
    EXPECT_THAT(c.station.node, ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(c.station.socket, 0x8001);
    EXPECT_EQ(c.broadcastMode, emu::BroadcastMode::Stored);
    EXPECT_EQ(c.message, std::optional<std::string>(""));  // an empty message still waits
    EXPECT_EQ(c.bytesRead, 0xFFFFFFFFFFFFu);
    EXPECT_EQ(c.projected, -5);
    EXPECT_EQ(s.console.at(0).text, "tab\there");
    EXPECT_EQ(s.nlms.at(0).revision, 3u);
    EXPECT_EQ(s.parameters.at("Some Parameter"), "ON");

    EXPECT_EQ(net.workstation.errorMode, 2);
    EXPECT_FALSE(net.workstation.connections.at(5).licensed);
    EXPECT_EQ(net.workstation.drives.at('Q').path, "SYS:A\\B");
    const emu::NdsObject* user = net.tree("tree_1")->find("cn=ren\xE9.o=org");
    ASSERT_NE(user, nullptr);
    EXPECT_THAT(user->attributes.at("Full Name"), ElementsAre("Ren\xE9 \"R\" Z\xFCrcher"));
}

TEST(NetworkFile, saveOfALoadedNetworkWritesTheSameText) {
    TempDir a, b;
    emu::Network net = emu::Network::load(SMALL);
    net.dir = a.path();
    net.save();
    emu::Network again = emu::Network::load(a.path());
    again.dir = b.path();
    again.save();
    EXPECT_EQ(readFile(a.path() / "network.json"), readFile(b.path() / "network.json"));
    // And nothing of the hand-written file is dropped on the way.
    EXPECT_EQ(nlohmann::json::parse(readFile(a.path() / "network.json")),
              nlohmann::json::parse(readFile(SMALL / "network.json")));
}

TEST(NetworkFile, saveReplacesTheFileInOneStep) {
    TempDir dir;
    emu::Network net = awkwardNetwork(dir.path());
    net.save();
    EXPECT_FALSE(fs::exists(dir.path() / "network.json.tmp"));

    // When the new file cannot be written, the old one stays whole.
    const std::string before = readFile(dir.path() / "network.json");
    fs::create_directory(dir.path() / "network.json.tmp");
    net.workstation.errorMode = 1;
    EXPECT_THROW(net.save(), std::runtime_error);
    EXPECT_EQ(readFile(dir.path() / "network.json"), before);
    EXPECT_EQ(emu::Network::load(dir.path()).workstation.errorMode, 2);
}

struct BadFile {
    const char* name;
    std::string (*edit)(nlohmann::ordered_json&);  // changes a good file, returns the expected message part
};

class RefusedFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(RefusedFile, namesTheFault) {
    TempDir dir;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(readFile(SMALL / "network.json"));
    const std::string expected = GetParam().edit(j);
    writeFile(dir.path() / "network.json", j.dump(1));
    try {
        emu::Network::load(dir.path());
        FAIL() << "loaded";
    } catch (const emu::LoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr(expected));
    }
}

nlohmann::ordered_json& fs3(nlohmann::ordered_json& j) { return j["servers"][0]; }

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedFile,
    ::testing::Values(BadFile{"MisspeltKey",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["maxConections"] = 5;
                                  return std::string("servers[0]: unknown key \"maxConections\"");
                              }},
                      BadFile{"DuplicateObjectId",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["bindery"][1]["id"] = "0x00000001";
                                  return std::string("servers[FS3].bindery[GUEST]: object ID of GUEST is used twice");
                              }},
                      BadFile{"UnknownMember",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["bindery"][2]["properties"]["GROUPS_I'M_IN"].push_back("NOBODY");
                                  return std::string("no object named NOBODY");
                              }},
                      BadFile{"AmbiguousReference",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["bindery"][2]["properties"]["GROUPS_I'M_IN"].push_back("HYBRID");
                                  return std::string("HYBRID names several objects: use its ID");
                              }},
                      BadFile{"ConnectionBeyondMaximum",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["connections"][0]["number"] = 21;
                                  return std::string(
                                      "servers[FS3].connections[21]: connection number beyond the server's maximum");
                              }},
                      BadFile{"LowerCaseName",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["bindery"][2]["name"] = "alice";
                                  return std::string("names are upper case: alice");
                              }},
                      BadFile{"ImpossibleDate",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["connections"][0]["login"] = "1998-02-30 10:00:00";
                                  return std::string("not a date and time");
                              }},
                      BadFile{
                          "CharacterBeyondLatin1",
                          [](nlohmann::ordered_json& j) {
                              fs3(j)["console"].push_back({{"time", "1998-01-01 00:00:00"}, {"text", "\xE2\x82\xAC"}});
                              return std::string("text has a character beyond U+00FF");
                          }},
                      BadFile{"UnknownCounter",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["statistics"]["cache"]["hitz"] = 1;
                                  return std::string("unknown counter \"hitz\"");
                              }},
                      BadFile{"ServerOfAMissingTree",
                              [](nlohmann::ordered_json& j) {
                                  j["trees"] = nlohmann::ordered_json::array();
                                  return std::string("no tree named KAVEL_TREE");
                              }},
                      BadFile{"ConnectionToNowhere",
                              [](nlohmann::ordered_json& j) {
                                  j["workstation"]["connections"][0]["number"] = 3;
                                  return std::string("the server has no connection of that number");
                              }},
                      BadFile{"PrimaryNotAttached",
                              [](nlohmann::ordered_json& j) {
                                  j["workstation"]["primary"] = 7;
                                  return std::string("workstation.primary: no connection of that handle");
                              }},
                      BadFile{"NumberTooLarge",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["maxConnections"] = 70000;
                                  return std::string("number out of range");
                              }},
                      BadFile{"JobFileOutsideItsFolder",
                              [](nlohmann::ordered_json& j) {
                                  fs3(j)["queues"][0]["jobs"][0]["data"] = "../../network.json";
                                  return std::string("a job's data file is a plain file name");
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkFile, refusesWhatIsNotJson) {
    TempDir dir;
    writeFile(dir.path() / "network.json", "{\"workstation\": ");
    EXPECT_THROW(emu::Network::load(dir.path()), emu::LoadError);
    EXPECT_THROW(emu::Network::load(dir.path() / "missing"), emu::LoadError);
}

// ---- pieces of the model

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, matchesStarAndQuestionMarkOnly) {
    EXPECT_EQ(emu::matchPattern(GetParam().pattern, GetParam().name), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pattern,
                         ::testing::Values(PatternCase{"*", "", true}, PatternCase{"*", "ALICE", true},
                                           PatternCase{"A*", "ALICE", true}, PatternCase{"*E", "ALICE", true},
                                           PatternCase{"A?ICE", "ALICE", true}, PatternCase{"A?ICE", "AICE", false},
                                           PatternCase{"*LI*", "ALICE", true}, PatternCase{"DAVE1?", "DAVE1", false},
                                           PatternCase{"alice", "ALICE", false}, PatternCase{"", "A", false},
                                           PatternCase{"A*B*C", "AXBXBXC", true}, PatternCase{"A*B*C", "AXBXBX", false},
                                           PatternCase{"**?", "X", true}));

TEST(Bindery, renameAndRemoveKeepTheIndexesRight) {
    emu::Bindery b;
    b.add({5, "OLD", emu::objtype::USER, 0, 0, std::nullopt, {}});
    b.add({6, "OLD", emu::objtype::GROUP, 0, 0, std::nullopt, {}});
    EXPECT_THROW(b.add({7, "OLD", emu::objtype::USER, 0, 0, std::nullopt, {}}), std::invalid_argument);
    EXPECT_THROW(b.add({5, "OTHER", emu::objtype::USER, 0, 0, std::nullopt, {}}), std::invalid_argument);

    ASSERT_TRUE(b.rename(5, "NEW"));
    EXPECT_EQ(b.find("OLD", emu::objtype::USER), nullptr);
    EXPECT_EQ(b.find("NEW", emu::objtype::USER)->id, 5u);
    EXPECT_EQ(b.find("OLD", emu::objtype::WILD)->id, 6u);
    b.add({7, "X", emu::objtype::USER, 0, 0, std::nullopt, {}});
    EXPECT_FALSE(b.rename(7, "NEW"));  // taken by a user
    EXPECT_EQ(b.find("X", emu::objtype::USER)->id, 7u);
    ASSERT_TRUE(b.remove(7));

    ASSERT_TRUE(b.remove(6));
    EXPECT_EQ(b.find("OLD", emu::objtype::WILD), nullptr);
    EXPECT_EQ(b.next(std::nullopt, "*", emu::objtype::GROUP), nullptr);
    EXPECT_EQ(b.next(std::nullopt, "*", emu::objtype::WILD)->id, 5u);
    EXPECT_EQ(b.unusedId(), 6u);  // above the highest ID left
}

TEST(Property, setSlotsKeepTheirPlaces) {
    emu::Property p{"GROUP_MEMBERS", emu::Property::SET, 0x31, {}, {}};
    EXPECT_EQ(p.segmentCount(), 0u);
    for (emu::ObjectId id = 1; id <= 33; ++id) EXPECT_TRUE(p.addMember(id));
    EXPECT_FALSE(p.addMember(7));
    EXPECT_EQ(p.segmentCount(), 2u);
    EXPECT_TRUE(p.removeMember(2));
    EXPECT_FALSE(p.removeMember(2));
    EXPECT_EQ(p.slots[1], 0u);  // the hole stays where the member was
    EXPECT_EQ(p.segmentCount(), 2u);
    EXPECT_TRUE(p.addMember(99));
    EXPECT_EQ(p.slots[1], 99u);  // and is filled first
    EXPECT_EQ(p.members().size(), 33u);
}

struct DateCase {
    emu::DateTime t;
    int weekday;
};

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, countSecondsAndWeekdays) {
    const emu::DateTime t = GetParam().t;
    EXPECT_EQ(emu::DateTime::fromSeconds(t.toSeconds()), t);
    EXPECT_EQ(t.weekday(), GetParam().weekday);
    EXPECT_EQ(emu::DateTime::parse(t.text()), t);
}

INSTANTIATE_TEST_SUITE_P(Days, Dates,
                         ::testing::Values(DateCase{{1970, 1, 1, 0, 0, 0}, 4}, DateCase{{1998, 3, 2, 8, 15, 0}, 1},
                                           DateCase{{2000, 2, 29, 23, 59, 59}, 2}, DateCase{{1900, 1, 1, 0, 0, 0}, 1},
                                           DateCase{{2155, 12, 31, 12, 0, 0}, 3},
                                           DateCase{{1969, 12, 31, 23, 0, 0}, 3}));

TEST(Dates, refuseWhatNoCalendarHas) {
    for (const char* text : {"1998-02-29 00:00:00", "1998-13-01 00:00:00", "1998-01-01 24:00:00", "1998-1-01 00:00:00",
                             "1998-01-01T00:00:00", "", "1998-01-01 00:00:0x"})
        EXPECT_FALSE(emu::DateTime::parse(text).has_value()) << text;
    EXPECT_EQ(emu::daysInMonth(1900, 2), 28);
    EXPECT_EQ(emu::daysInMonth(2000, 2), 29);
}
