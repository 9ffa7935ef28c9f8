// Control of a server (unit NWServer) against the small network: semaphores, logins, bringing a server down,
// attaching and logging in, connections, NLMs, NCF files, volumes and parameters. Most of it needs console
// rights, so those tests log the primary connection in as FS3's SUPERVISOR first.
#include <gtest/gtest.h>

#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include <kavel/server/NWServer.h>

#include "control_fixture.h"

using namespace kavel::rtl;

namespace {

using control_test::code;
using control_test::ControlTest;
using control_test::FS3;
using control_test::FS4A;
using control_test::holds;

// Logs the primary connection (0) in as FS3's SUPERVISOR for console rights. It then clears the
// trace so that argsOf and callCount in each test see only that test's own calls. An ASSERT
// failing in SetUp skips the test body.
class SupervisorTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(NWServer::NWLogin("FS3", "SUPERVISOR", "NETWARE", 0));
        emu::clearTrace();
    }
};

// ---- semaphores

TEST_F(ControlTest, firstOpenerOfASemaphoreAtZeroLetsOneThroughLaterOpenersDoNot) {
    // With initial value 0, the first opener ends with the value at 1, and querySemaphore returns
    // the number of opens, here 1. The name reaches NWOpenSemaphore upper-cased.
    const std::uint32_t first = NWServer::createSemaphore(0, "print_lock", 0);
    ASSERT_NE(first, 0u);
    std::int16_t value = -1;
    EXPECT_EQ(NWServer::querySemaphore(0, first, value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(holds(argsOf("NWOpenSemaphore").at(0), "\"PRINT_LOCK\""));

    // The same name in another case opens the same semaphore. The open count goes to 2 and the
    // value stays at 1: only the first open signalled, so NWSignalSemaphore ran exactly once.
    const std::uint32_t second = NWServer::createSemaphore(0, "PRINT_LOCK", 0);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(NWServer::querySemaphore(0, second, value), 2);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(emu::callCount("NWSignalSemaphore"), 1u);
}

TEST_F(ControlTest, waitsStopAtTheFirstThatFindsNoValueLeft) {
    const std::uint32_t handle = NWServer::createSemaphore(0, "ONE", 1);
    ASSERT_NE(handle, 0u);
    // Starting at 1, asking for 3 waits: the first wait takes the value to 0, and the second finds
    // nothing left and times out. The third is never made, so there are two calls. The first wait
    // is not undone, so the value stays at 0.
    EXPECT_FALSE(NWServer::decSemaValue(0, handle, 3));
    EXPECT_EQ(emu::callCount("NWWaitOnSemaphore"), 2u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::TIMEOUT_FAILURE));
    std::int16_t value = -1;
    NWServer::querySemaphore(0, handle, value);
    EXPECT_EQ(value, 0);
}

TEST_F(ControlTest, signalsRaiseTheValueAndCountZeroCallsNothing) {
    const std::uint32_t handle = NWServer::createSemaphore(0, "COUNTER", 2);
    // 2 raised by 3 gives 5.
    ASSERT_TRUE(NWServer::incSemaValue(0, handle, 3));
    std::int16_t value = 0;
    NWServer::querySemaphore(0, handle, value);
    EXPECT_EQ(value, 5);
    emu::clearTrace();
    // A count of 0 returns true without making any client call: the trace stays empty.
    EXPECT_TRUE(NWServer::incSemaValue(0, handle, 0));
    EXPECT_TRUE(NWServer::decSemaValue(0, handle, 0));
    EXPECT_EQ(emu::trace().size(), 0u);
}

TEST_F(ControlTest, semaphoreIsSharedByTheConnectionsOfItsServer) {
    const std::uint32_t mine = NWServer::createSemaphore(0, "SHARED", 1);
    ASSERT_NE(mine, 0u);
    // Another station of FS3 holds it open too and takes its value.
    emu::execute("INSERT INTO semaphore_opens(server, semaphore, connection, handle) "
                 "SELECT server, id, 5, 900 FROM semaphores WHERE server = 'FS3' AND name = 'SHARED'");
    emu::execute("UPDATE semaphores SET value = 0 WHERE server = 'FS3' AND name = 'SHARED'");
    std::int16_t value = -1;
    // Both open counts and the value come from the server's record, so this connection sees the
    // other's open and its taking of the value.
    EXPECT_EQ(NWServer::querySemaphore(0, mine, value), 2);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(NWServer::decSemaValue(0, mine, 1));
}

TEST_F(ControlTest, lastCloseRemovesTheSemaphore) {
    const std::uint32_t handle = NWServer::createSemaphore(0, "GONE", 1);
    // Closing the only open handle removes the semaphore. A query afterwards returns 0 and sets
    // lasterror, and a second close fails.
    EXPECT_TRUE(NWServer::freeSemaphore(0, handle));
    std::int16_t value = 0;
    EXPECT_EQ(NWServer::querySemaphore(0, handle, value), 0);
    EXPECT_NE(NWServer::lasterror, 0);
    EXPECT_FALSE(NWServer::freeSemaphore(0, handle));
    emu::clearTrace();
    // Handle 0 is accepted without any client call.
    EXPECT_TRUE(NWServer::freeSemaphore(0, 0));
    EXPECT_EQ(emu::trace().size(), 0u);
    // An empty name opens nothing and gives handle 0.
    EXPECT_EQ(NWServer::createSemaphore(0, "", 1), 0u);
}

// ---- logins and the server's life

TEST_F(SupervisorTest, disabledLoginsRefuseNewLoginsButKeepConnections) {
    // Disabling logins leaves SUPERVISOR's own connection logged in, but a new login by ALICE is
    // refused with LOGINS_DISABLED until logins are enabled again.
    ASSERT_TRUE(NWServer::disableLogins(0));
    EXPECT_FALSE(NWServer::serverLoginOK(0));
    EXPECT_EQ(kavel::whoAmI(0), "SUPERVISOR");
    EXPECT_FALSE(NWServer::NWLogin("FS3", "ALICE", "SECRET", 0));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::LOGINS_DISABLED));
    ASSERT_TRUE(NWServer::enableLogins(0));
    EXPECT_TRUE(NWServer::NWLogin("FS3", "ALICE", "SECRET", 0));
}

TEST_F(ControlTest, withoutConsoleRightsTheServerStaysAsItWas) {
    // ALICE is one of FS3's console operators; BOB is not.
    ASSERT_TRUE(NWServer::NWLogin("FS3", "BOB", "", 0));
    EXPECT_FALSE(NWServer::disableLogins(0));
    EXPECT_TRUE(NWServer::serverLoginOK(0));
    EXPECT_FALSE(NWServer::downServer(0));
    // Clearing a connection is refused with NOT_BINDERY_ADMIN, and that code is kept.
    EXPECT_FALSE(NWServer::clearConnection(0, 5));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NOT_BINDERY_ADMIN));
    EXPECT_FALSE(NWServer::dismountVolume(0, "VOL1"));
    // The refused dismount leaves VOL1 mounted in the store.
    EXPECT_EQ(one("SELECT mounted FROM volumes WHERE server = 'FS3' AND name = 'VOL1'"), "1");
    // The codes of these three are the server's business, not the unit's.
    NWServer::lasterror = 0;
    NWServer::enableLogins(0);
    NWServer::downServer(0);
    // The refused enable and down leave lasterror at 0, as the disable_logins, enable_logins and
    // down rows of the failing-call table also require.
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(ControlTest, downedServerDropsItsConnectionsAndAnswersNoMore) {
    // FS4A is downed through its own connection handle. The handle then reads as LOCAL, attaching
    // is refused with UNKNOWN_FILE_SERVER, and drives cannot be mapped to it.
    ASSERT_TRUE(NWServer::downServer(FS4A));
    EXPECT_EQ(kavel::getServerName(FS4A), "LOCAL");
    EXPECT_EQ(NWServer::attach("FS4A"), 0u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::UNKNOWN_FILE_SERVER));
    EXPECT_FALSE(kavel::map('G', "FS4A/SYS:"));
    // Brought back up it answers again, with its connections gone.
    emu::execute("DELETE FROM downed_servers WHERE server = 'FS4A'");
    // The store no longer lists FS4A as down, and attaching gives a connection again.
    EXPECT_NE(NWServer::attach("FS4A"), 0u);
}

// ---- attaching, logging in and out, connections

TEST_F(ControlTest, attachGivesTheConnectionAlsoWhenAlreadyAttached) {
    // A server named in lower case is attached under its upper-case name, not logged in, so whoAmI
    // is empty. Asking again returns the same handle, and the already attached FS3 gives its
    // existing handle FS3.
    const std::uint32_t conn = NWServer::attach("fs4b");
    ASSERT_NE(conn, 0u);
    EXPECT_EQ(kavel::getServerName(conn), "FS4B");
    EXPECT_EQ(kavel::whoAmI(conn), "");
    EXPECT_EQ(NWServer::attach("FS4B"), conn);
    EXPECT_EQ(NWServer::attach("FS3"), FS3);
    EXPECT_EQ(NWServer::attach("NOSUCH"), 0u);
    EXPECT_NE(NWServer::lasterror, 0);
}

TEST_F(ControlTest, loginWithTypeZeroLogsInAsAUser) {
    // Object type 0 goes to the client call as objectType=0x0100, and the login is BOB's.
    ASSERT_TRUE(NWServer::NWLogin("fs3", "bob", "", 0));
    EXPECT_TRUE(holds(argsOf("NWLoginToFileServer").at(0), "objectType=0x0100"));
    EXPECT_EQ(kavel::whoAmI(FS3), "BOB");
}

TEST_F(ControlTest, loginChecksPasswordAndObjectType) {
    // A wrong password fails with FAILURE and leaves ALICE logged in on FS3 as before.
    EXPECT_FALSE(NWServer::NWLogin("FS3", "ALICE", "WRONG", 0));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::FAILURE));
    EXPECT_EQ(kavel::whoAmI(FS3), "ALICE");
    // ALICE is a user, not a group.
    EXPECT_FALSE(NWServer::NWLogin("FS3", "ALICE", "SECRET", 0x0200));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_OBJECT));
    // Passwords go upper-cased, as NetWare 3 keeps them.
    EXPECT_TRUE(NWServer::NWLogin("FS3", "alice", "secret", 0));
}

TEST_F(ControlTest, intruderDetectionLocksTheAccountAfterRepeatedWrongPasswords) {
    // Three wrong passwords in a row. After them, the next attempt is refused with the intruder
    // lock code rather than as a plain failure.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(NWServer::NWLogin("FS3", "CAROL", "GUESS" + std::to_string(i), 0));
    EXPECT_FALSE(NWServer::NWLogin("FS3", "CAROL", "", 0));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INTRUDER_DETECTION_LOCK));
}

TEST_F(ControlTest, loginToAServerNotAttachedAttachesFirst) {
    // FS4B had no connection, so the login attaches first. The login fails for the unknown user,
    // but the attachment stays and FS4B is listed among the connected servers.
    EXPECT_FALSE(NWServer::NWLogin("FS4B", "NOBODY", "", 0));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_OBJECT));
    EXPECT_GE(kavel::getConnectedServerList().indexOf("FS4B"), 0);
}

TEST_F(ControlTest, logoutDetaches) {
    // Logging out of FS4A also detaches: the handle reads as LOCAL and FS4A is off the list. A
    // second logout on the same handle fails with INVALID_CONNECTION.
    ASSERT_TRUE(NWServer::NWLogout(FS4A));
    EXPECT_EQ(kavel::getServerName(FS4A), "LOCAL");
    const TStringList servers = kavel::getConnectedServerList();
    EXPECT_LT(servers.indexOf("FS4A"), 0);
    EXPECT_FALSE(NWServer::NWLogout(FS4A));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(ControlTest, closeConnectionEndsOnlyThatConnection) {
    // Closing FS4A's connection leaves FS3's connection, the primary one, in place.
    ASSERT_TRUE(NWServer::closeConnection(FS4A));
    EXPECT_EQ(kavel::getServerName(FS4A), "LOCAL");
    EXPECT_EQ(kavel::getServerName(FS3), "FS3");
}

TEST_F(SupervisorTest, clearedStationLosesItsLoginAndOpenFiles) {
    // Station 5 is removed from the store, and the file it held open drops out of the open-file
    // users. What is left is the single "[0]  None" entry, with two spaces.
    ASSERT_TRUE(NWServer::clearConnection(0, 5));
    EXPECT_EQ(one("SELECT COUNT(*) FROM connections WHERE server = 'FS3' AND number = 5"), "0");
    const TStringList users = kavel::getOpenFileUsers(0, "SYS:PUBLIC\\README.TXT");
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users[0], "[0]  None");
    // BOB's other connection stays.
    EXPECT_EQ(one("SELECT COUNT(*) FROM connections WHERE server = 'FS3' AND number = 7"), "1");
    // 70000 is beyond what 16 bits can hold, and it is refused with BAD_STATION_NUMBER.
    EXPECT_FALSE(NWServer::clearConnection(0, 70000));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::BAD_STATION_NUMBER));
}

TEST_F(SupervisorTest, clearingThisWorkstationsConnectionTakesItsDrives) {
    // The connection cleared is the workstation's own on FS3. Afterwards drives F and Z report no
    // mapping.
    ASSERT_TRUE(NWServer::clearConnection(0, kavel::getConnectID(0)));
    kavel::TNWDriveInfo info;
    EXPECT_FALSE(kavel::getMapInfo('F', info));
    EXPECT_FALSE(kavel::getMapInfo('Z', info));
}

// ---- NLMs

TEST_F(ControlTest, nlmListEndsOnAnEmptyReply) {
    // The list is read in batches. The first NWGetNLMLoadedList call, from 0, gives the two NLMs;
    // the second starts at 2, gets an empty reply and ends the list.
    const TStringList nlms = NWServer::getNLMList(0);
    ASSERT_EQ(nlms.count(), 2);
    EXPECT_EQ(nlms[0], "MONITOR.NLM");
    EXPECT_EQ(nlms[1], "CLIB.NLM");
    const auto lists = argsOf("NWGetNLMLoadedList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(holds(lists[0], "startNumber=0"));
    EXPECT_TRUE(holds(lists[1], "startNumber=2"));
}

TEST_F(ControlTest, nlmIdIgnoresCase) {
    // The name is matched regardless of case, and the ID is the one the list carries for its first
    // entry. An NLM that is not loaded gives 0.
    const std::uint32_t id = NWServer::getNLMID(0, "monitor.nlm");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(NWServer::getNLMList(0).objects(0), id);
    EXPECT_EQ(NWServer::getNLMID(0, "REMOTE.NLM"), 0u);
}

TEST_F(ControlTest, nlmInfoReadsTheRecord) {
    NWServer::TNWNLMInfo info;
    ASSERT_TRUE(NWServer::getNLMInfo(0, NWServer::getNLMID(0, "MONITOR.NLM"), info));
    EXPECT_EQ(info.FileName, "MONITOR.NLM");
    EXPECT_EQ(info.NLMName, "Console Monitor");
    EXPECT_EQ(info.Version, "1.75.0");
    EXPECT_EQ(info.ReleaseDate, EncodeDate(1994, 5, 12));
    EXPECT_EQ(info.NoticeText, "(C) Copyright Novell Inc.");
    // 999 is no loaded NLM's ID, so the call fails and sets lasterror.
    EXPECT_FALSE(NWServer::getNLMInfo(0, 999, info));
    EXPECT_NE(NWServer::lasterror, 0);
}

TEST_F(SupervisorTest, nlmLoadedFromAVolumeFileAndUnloaded) {
    // The path reaches the client call upper-cased. The backslash appears doubled because the
    // argument text writes it as an escaped string.
    ASSERT_TRUE(NWServer::nlmLoad(0, "sys:system\\remote.nlm"));
    EXPECT_TRUE(holds(argsOf("NWSMLoadNLM").at(0), "\"SYS:SYSTEM\\\\REMOTE.NLM\""));
    EXPECT_NE(NWServer::getNLMID(0, "REMOTE.NLM"), 0u);
    // A file that is not on the volume loads nothing.
    EXPECT_FALSE(NWServer::nlmLoad(0, "SYS:SYSTEM\\NOPE.NLM"));
    EXPECT_NE(NWServer::lasterror, 0);
    // MONITOR, CLIB and REMOTE: the failed load added nothing to the list.
    EXPECT_EQ(NWServer::getNLMList(0).count(), 3);
}

TEST_F(SupervisorTest, nlmUnloadDropsTheDirectory) {
    // Given a full path, the unload sends only the file name, and the NLM disappears from the
    // list. A second unload of the same name fails.
    ASSERT_TRUE(NWServer::nlmUnload(0, "SYS:SYSTEM\\MONITOR.NLM"));
    EXPECT_TRUE(holds(argsOf("NWSMUnloadNLM").at(0), "nlmName=\"MONITOR.NLM\""));
    EXPECT_EQ(NWServer::getNLMID(0, "MONITOR.NLM"), 0u);
    EXPECT_FALSE(NWServer::nlmUnload(0, "MONITOR.NLM"));
    EXPECT_NE(NWServer::lasterror, 0);
}

// ---- NCF files, volumes, parameters

TEST_F(SupervisorTest, ncfFileRunsLineByLineAndReportsWhatItDoesNotKnow) {
    // TEST.NCF loads REMOTE, unloads CLIB, dismounts VOL1 and sets a parameter to 250, as the
    // checks that follow read back. It also holds a command the server does not know.
    ASSERT_TRUE(NWServer::serverExecNCFFile(0, "SYS:SYSTEM\\TEST.NCF"));
    EXPECT_TRUE(holds(argsOf("NWSMExecuteNCFFile").at(0), "\"SYS:SYSTEM\\\\TEST.NCF\""));
    EXPECT_NE(NWServer::getNLMID(0, "REMOTE.NLM"), 0u);
    EXPECT_EQ(NWServer::getNLMID(0, "CLIB.NLM"), 0u);
    EXPECT_EQ(one("SELECT mounted FROM volumes WHERE server = 'FS3' AND name = 'VOL1'"), "0");
    EXPECT_EQ(one("SELECT value FROM parameters WHERE server = 'FS3' AND name = 'Maximum Packet Receive Buffers'"),
              "250");
    // The unknown command went to the console, and the lines after it still ran.
    EXPECT_NE(one("SELECT text FROM console WHERE server = 'FS3' ORDER BY id DESC LIMIT 1").find("FROBNICATE"),
              std::string::npos);
    // A missing file, and a file on a volume that does not exist, both make the call fail.
    EXPECT_FALSE(NWServer::serverExecNCFFile(0, "SYS:SYSTEM\\NONE.NCF"));
    EXPECT_FALSE(NWServer::serverExecNCFFile(0, "NOSUCH:X.NCF"));
}

TEST_F(SupervisorTest, dismountedVolumeIsOutOfReachUntilMountedAgain) {
    // The volume named in lower case is found. Once it is dismounted, its path cannot be resolved.
    ASSERT_TRUE(NWServer::dismountVolume(0, "vol1"));
    kavel::TNWPathParts parts;
    EXPECT_FALSE(kavel::getPathInfo("VOL1:", parts));
    // Mounting answers with a non-zero number on success and 0 on failure, here with
    // NO_SUCH_VOLUME for an unknown volume.
    EXPECT_EQ(NWServer::mountVolume(0, "VOL1"), 1u);
    EXPECT_TRUE(kavel::getPathInfo("VOL1:", parts));
    EXPECT_EQ(NWServer::mountVolume(0, "NOSUCH"), 0u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));
}

TEST_F(SupervisorTest, parametersKeepTheirTypes) {
    // The integer parameter takes 300. Text given to it is refused with INVALID_PARAMETER, and the
    // stored value stays at 300.
    ASSERT_TRUE(NWServer::serverSetIntegerValue(0, "Maximum Packet Receive Buffers", 300));
    EXPECT_EQ(one("SELECT value FROM parameters WHERE server = 'FS3' AND name = 'Maximum Packet Receive Buffers'"),
              "300");
    EXPECT_FALSE(NWServer::serverSetStringValue(0, "Maximum Packet Receive Buffers", "many"));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_PARAMETER));
    // A text parameter takes "on" and stores it upper-cased as ON.
    ASSERT_TRUE(NWServer::serverSetStringValue(0, "Immediate Purge Of Deleted Files", "on"));
    EXPECT_EQ(one("SELECT value FROM parameters WHERE server = 'FS3' AND name = 'Immediate Purge Of Deleted Files'"),
              "ON");
    // An unknown parameter name fails and sets lasterror.
    EXPECT_FALSE(NWServer::serverSetIntegerValue(0, "No Such Parameter", 1));
    EXPECT_NE(NWServer::lasterror, 0);
}

// ---- every client call failing: the operation's failure result, with the code kept or not as the unit says

struct FailingCall {
    // The row's name, used for the test's name and for printing.
    const char* name;
    // The client call that is made to fail for this row.
    const char* function;
    // Runs the unit's operation with that call failing, and returns true only when both its result
    // and lasterror are as the row expects.
    bool (*operation)();
};
// Lets gtest print a row by its name.
std::ostream& operator<<(std::ostream& out, const FailingCall& row) { return out << row.name; }

class FailingControlCall : public ControlTest, public ::testing::WithParamInterface<FailingCall> {};

// The code every failing call is given.
constexpr std::uint32_t INJECTED = nwerr::INVALID_CONNECTION;
// True when the unit kept the failing call's code in lasterror.
bool kept() { return NWServer::lasterror == code(INJECTED); }
// True when the unit left lasterror at 0.
bool notKept() { return NWServer::lasterror == 0; }

TEST_P(FailingControlCall, givesTheFailureResult) {
    // Every later call of that function fails with INJECTED.
    emu::failCall(GetParam().function, INJECTED);
    EXPECT_TRUE(GetParam().operation());
    // The failing function must have been reached at least once, so a row cannot pass by failing
    // at some earlier step.
    EXPECT_GE(emu::callCount(GetParam().function), 1u);
}

// In the nlm_info row, a failing NWGetNLMInfo leaves the whole list empty. In the logout and close
// rows, FS4A keeps its connection. The detach row shows that a failed detach makes the whole
// logout fail, with its code kept.
INSTANTIATE_TEST_SUITE_P(
    Control, FailingControlCall,
    ::testing::Values(
        FailingCall{"open_semaphore", "NWOpenSemaphore",
                    [] { return NWServer::createSemaphore(0, "S", 1) == 0 && kept(); }},
        // The first opener's signal only completes the opening; the semaphore is open all the same.
        FailingCall{"first_signal", "NWSignalSemaphore",
                    [] { return NWServer::createSemaphore(0, "S", 0) != 0 && notKept(); }},
        FailingCall{"signal", "NWSignalSemaphore",
                    [] {
                        const std::uint32_t h = NWServer::createSemaphore(0, "S", 1);
                        // The open succeeds, and only the signal of the increase fails.
                        return h != 0 && !NWServer::incSemaValue(0, h, 2) && kept();
                    }},
        FailingCall{"wait", "NWWaitOnSemaphore",
                    [] {
                        const std::uint32_t h = NWServer::createSemaphore(0, "S", 5);
                        // A value of 5 would let the wait through if the call did not fail.
                        return h != 0 && !NWServer::decSemaValue(0, h, 1) && kept();
                    }},
        FailingCall{"examine", "NWExamineSemaphore",
                    [] {
                        // 42 is not a value the semaphore holds, so it shows that a failed query
                        // leaves the caller's value untouched.
                        std::int16_t value = 42;
                        const std::uint32_t h = NWServer::createSemaphore(0, "S", 1);
                        return NWServer::querySemaphore(0, h, value) == 0 && value == 42 && kept();
                    }},
        FailingCall{"close_semaphore", "NWCloseSemaphore",
                    [] { return !NWServer::freeSemaphore(0, NWServer::createSemaphore(0, "S", 1)) && kept(); }},
        FailingCall{"disable_logins", "NWDisableFileServerLogin",
                    [] { return !NWServer::disableLogins(0) && notKept(); }},
        FailingCall{"enable_logins", "NWEnableFileServerLogin",
                    [] { return !NWServer::enableLogins(0) && notKept(); }},
        FailingCall{"down", "NWDownFileServer", [] { return !NWServer::downServer(0) && notKept(); }},
        FailingCall{"attach", "NWCCOpenConnByName", [] { return NWServer::attach("FS4B") == 0 && kept(); }},
        // Attaching comes into it only for a server the workstation finds no connection to, and its code is not
        // kept: what stays is the code of the search for a connection.
        FailingCall{"login_attach", "NWAttachToFileServer",
                    [] {
                        // FS4B is marked down in the store, so the login fails. The check requires
                        // only that lasterror is not the injected code.
                        emu::execute("INSERT INTO downed_servers(server) VALUES ('FS4B')");
                        return !NWServer::NWLogin("FS4B", "GUEST", "", 0) && NWServer::lasterror != code(INJECTED);
                    }},
        FailingCall{"login", "NWLoginToFileServer",
                    [] { return !NWServer::NWLogin("FS3", "BOB", "", 0) && kept() && kavel::whoAmI(FS3) == "ALICE"; }},
        FailingCall{"logout", "NWLogoutFromFileServer",
                    [] { return !NWServer::NWLogout(FS4A) && kept() && kavel::getServerName(FS4A) == "FS4A"; }},
        FailingCall{"detach", "NWDetachFromFileServer", [] { return !NWServer::NWLogout(FS4A) && kept(); }},
        FailingCall{"clear", "NWClearConnectionNumber", [] { return !NWServer::clearConnection(0, 5) && kept(); }},
        FailingCall{"close", "NWCCCloseConn",
                    [] { return !NWServer::closeConnection(FS4A) && kept() && kavel::getServerName(FS4A) == "FS4A"; }},
        FailingCall{"nlm_list", "NWGetNLMLoadedList", [] { return NWServer::getNLMList(0).empty() && kept(); }},
        FailingCall{"nlm_info", "NWGetNLMInfo", [] { return NWServer::getNLMList(0).empty() && kept(); }},
        FailingCall{"ncf", "NWSMExecuteNCFFile",
                    [] { return !NWServer::serverExecNCFFile(0, "SYS:SYSTEM\\TEST.NCF") && kept(); }},
        FailingCall{"load", "NWSMLoadNLM", [] { return !NWServer::nlmLoad(0, "SYS:SYSTEM\\REMOTE.NLM") && kept(); }},
        FailingCall{"unload", "NWSMUnloadNLM", [] { return !NWServer::nlmUnload(0, "MONITOR.NLM") && kept(); }},
        FailingCall{"mount", "NWSMMountVolume", [] { return NWServer::mountVolume(0, "VOL1") == 0 && kept(); }},
        FailingCall{"dismount", "NWSMDismountVolumeByName",
                    [] { return !NWServer::dismountVolume(0, "VOL1") && kept(); }},
        FailingCall{"set_text", "NWSMSetDynamicCmdStrValue",
                    [] { return !NWServer::serverSetStringValue(0, "Immediate Purge Of Deleted Files", "ON") && kept(); }},
        FailingCall{"set_number", "NWSMSetDynamicCmdIntValue",
                    [] { return !NWServer::serverSetIntegerValue(0, "Maximum Packet Receive Buffers", 5) && kept(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
