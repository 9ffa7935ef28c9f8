// Each file-system client function made to fail: the operation gives its failure result, nothing it was
// handed is half-filled, the server keeps what it had, and the code reaches NWServer's lasterror unless the
// operation reports by its result alone (the scans, the entry lookups, the salvage area).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include <kavel/client/file_records.h>
#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;
using files_test::FS3;

// Every case makes its emulated call fail with this one code, so a Kept case is checked against
// code(INJECTED), the form lasterror takes once the client has stored it.
constexpr std::uint32_t INJECTED = nwerr::NO_MODIFY_PRIVILEGES;

// Kept means the failed operation leaves the injected code in NWServer::lasterror. Quiet means
// lasterror stays 0 and only the operation's result tells of the failure.
enum class Report { Kept, Quiet };

// One row of the table. name becomes the test's name suffix, and function is the emulated call
// made to fail. failedAsDocumented runs the client operation and checks both its result and that
// its outputs are as required. report says what lasterror must hold afterwards.
struct FailingCall {
    const char* name;
    const char* function;
    // A plain function pointer, so the captureless lambdas in the table convert to it without any
    // storage.
    bool (*failedAsDocumented)();
    Report report;
};
using small_network::operator<<;

// FilesTest gives each case its own fresh copy of the small network, so a failure armed or a
// change made in one case cannot reach the next.
class FailingFileCall : public FilesTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingFileCall, givesTheFailureResultAndKeepsTheCodeAsTheOperationSays) {
    const FailingCall& c = GetParam();
    // The failure is armed before the case runs. A case that reads the server through
    // aliceRestriction or reportAttributes clears it and must arm it again itself.
    emu::failCall(c.function, INJECTED);
    EXPECT_TRUE(c.failedAsDocumented());
    // A Kept case needs lasterror to equal the injected code after the whole lambda. Cases that
    // read the server afterwards save and restore lasterror so that their own reads do not change
    // this check.
    EXPECT_EQ(NWServer::lasterror, c.report == Report::Kept ? code(INJECTED) : 0);
    // At least one call of the armed function shows that the failure came from the server call,
    // not from a refusal made before any call.
    EXPECT_GE(emu::callCount(c.function), 1u);
}

constexpr const char* kReport = "FS3/VOL1:DATA\\REPORT.TXT";

// ALICE's restriction on FS3/VOL1 as the server keeps it, in bytes; -2 when it cannot be read.
std::int32_t aliceRestriction() {
    // Failures are cleared first so that this read reaches the server even while a case's failure
    // is armed. restriction stays -2 if the read fails, and -2 is neither a byte count nor the -1
    // that means no restriction.
    emu::clearFailures();
    std::int32_t restriction = -2, inUse = 0;
    NWServer::getObjDiskRestrictions(0, "VOL1", "ALICE", restriction, inUse);
    return restriction;
}

// REPORT.TXT's attribute bits as the server keeps them.
std::int32_t reportAttributes() {
    // As in aliceRestriction, failures are cleared first. -1 comes back when the entry cannot be
    // read.
    emu::clearFailures();
    NWServer::TNWFileInfo info;
    return NWServer::getFileInfo(kReport, info) ? info.Attributes : -1;
}

// The suffix comes from the row's name, e.g. Files/FailingFileCall.extended_volume_info.
INSTANTIATE_TEST_SUITE_P(
    Files, FailingFileCall,
    ::testing::Values(
        FailingCall{"extended_volume_info", "NWGetExtendedVolumeInfo",
                    [] {
                        // The record is cleared before the call, so a failure leaves no stale values in it.
                        std::array<std::uint8_t, nwrec::VOL_EXT_INFO_SIZE> info;
                        // The array is filled with 0xEE so that finding only zeros afterwards
                        // shows that the client cleared the record itself.
                        info.fill(0xEE);
                        return !NWServer::getVolExtendedInfo(0, "VOL1", info.data()) &&
                               std::all_of(info.begin(), info.end(), [](std::uint8_t b) { return b == 0; });
                    },
                    Report::Kept},
        FailingCall{"block_info", "NWGetDirSpaceInfo",
                    [] {
                        std::array<std::uint8_t, nwrec::DIR_SPACE_INFO_SIZE> info;
                        info.fill(0xEE);
                        // Unlike the extended volume info, the block info record is not cleared:
                        // every byte must still be 0xEE after the failure.
                        return !NWServer::getVolBlockInfo(FS3, 1, info.data()) &&
                               std::all_of(info.begin(), info.end(), [](std::uint8_t b) { return b == 0xEE; });
                    },
                    Report::Kept},
        FailingCall{"disk_utilization", "NWGetDiskUtilization",
                    [] {
                        // 7 is a sentinel that no failing call should overwrite.
                        NWServer::TNWDiskUsage usage{7, 7, 7};
                        return !NWServer::getDiskUtilization(0, "ALICE", 1, usage) && usage.Files == 7 &&
                               usage.Blocks == 7;
                    },
                    Report::Kept},
        FailingCall{"file_list", "NWIntScanDirEntryInfo",
                    [] { return NWServer::getVolFileList("FS3/VOL1:DATA\\*.*").empty(); }, Report::Quiet},
        FailingCall{"file_info", "NWIntScanDirEntryInfo",
                    [] {
                        NWServer::TNWFileInfo info;
                        info.Name = "untouched";
                        // The preset name must survive, so the scan's failure writes no part of
                        // the record.
                        return !NWServer::getFileInfo(kReport, info) && info.Name == "untouched";
                    },
                    Report::Quiet},
        // Giving the scan's handle back is housekeeping: the entry was found all the same.
        FailingCall{"file_info_release", "NWDeallocateDirectoryHandle",
                    [] {
                        NWServer::TNWFileInfo info;
                        // Here the lookup succeeds and fills the record even though the handle
                        // release failed. Quiet means that failure is not reported in lasterror
                        // either.
                        return NWServer::getFileInfo(kReport, info) && info.Name == "REPORT.TXT";
                    },
                    Report::Quiet},
        FailingCall{"deleted_info_release", "NWDeallocateDirectoryHandle",
                    [] {
                        NWServer::TNWDeletedFileInfo info;
                        // The deleted-entry lookup treats a failed handle release the same way: it
                        // returns true and the name.
                        return NWServer::getDeletedFileInfo("FS3/VOL1:DATA\\XREPORT.TXT", info) &&
                               info.Name == "XREPORT.TXT";
                    },
                    Report::Quiet},
        FailingCall{"file_flags", "NWIntScanFileInformation2",
                    [] {
                        NWServer::TNWFileFlags flags;
                        flags.Hidden = true;
                        // Hidden was preset to true and must stay set, so a failed read writes no
                        // flags.
                        return !NWServer::getFileFlags(0, kReport, flags) && flags.Hidden;
                    },
                    Report::Kept},
        // The record sent starts as the file's own; without it nothing is sent and nothing changes.
        FailingCall{"extended_flags_read", "NWIntScanFileInformation2",
                    [] {
                        // reportAttributes clears the failure armed by the test body, which is why
                        // the failure is armed again just below.
                        const std::int32_t before = reportAttributes();
                        NWServer::TNWExtFileAttrs attrs;
                        attrs.ReadOnly = true;
                        emu::failCall("NWIntScanFileInformation2", INJECTED);
                        // The read fails before the write, so NWSetFileInformation2 is never
                        // called and the server's attributes are unchanged.
                        return !NWServer::setExtFileFlags(0, kReport, attrs) &&
                               emu::callCount("NWSetFileInformation2") == 0 && reportAttributes() == before;
                    },
                    Report::Kept},
        FailingCall{"set_flags", "NWSetFileAttributes",
                    [] {
                        // before is taken while nothing is armed. The failure is armed again only
                        // afterwards.
                        const std::int32_t before = reportAttributes();
                        NWServer::TNWFileFlags flags;
                        flags.ReadOnly = true;
                        emu::failCall("NWSetFileAttributes", INJECTED);
                        return !NWServer::setFileFlags(0, kReport, flags) && reportAttributes() == before;
                    },
                    Report::Kept},
        FailingCall{"trustees", "NWIntScanForTrustees",
                    [] { return NWServer::getDirTrustees(0, "FS3/SYS:PUBLIC").empty(); }, Report::Kept},
        FailingCall{"read_restriction", "NWGetObjDiskRestrictions",
                    [] {
                        // Both outputs start at 7 and must keep it, so a failed read writes
                        // neither of them.
                        std::int32_t restriction = 7, inUse = 7;
                        return !NWServer::getObjDiskRestrictions(0, "VOL1", "ALICE", restriction, inUse) &&
                               restriction == 7 && inUse == 7;
                    },
                    Report::Kept},
        FailingCall{"set_restriction", "NWSetObjectVolSpaceLimit",
                    [] {
                        // The setter's code is saved at once because aliceRestriction goes to the
                        // server again and can change lasterror.
                        const bool failed = !NWServer::setObjDiskRestrictions(0, "VOL1", "ALICE", 8192);
                        const std::int32_t code = NWServer::lasterror;
                        // 409600 is ALICE's 100 blocks of 4096 bytes, which shows that the 8192
                        // was not applied.
                        const bool unchanged = aliceRestriction() == 409600;
                        // The setter's code is put back so that the test body's Kept check sees it
                        // and not the code left by the read.
                        NWServer::lasterror = code;
                        return failed && unchanged;
                    },
                    Report::Kept},
        FailingCall{"remove_restriction", "NWRemoveObjectDiskRestrictions",
                    [] {
                        // Saved and restored for the same reason as in set_restriction: the check
                        // read must not hide the removal's code.
                        const bool failed = !NWServer::removeObjDiskRestrictions(0, "VOL1", "ALICE");
                        const std::int32_t code = NWServer::lasterror;
                        const bool unchanged = aliceRestriction() == 409600;
                        NWServer::lasterror = code;
                        return failed && unchanged;
                    },
                    Report::Kept},
        FailingCall{"deleted_list", "NWScanForDeletedFiles",
                    [] { return NWServer::getDeletedFileList(0, "FS3/VOL1:DATA").count() == 0; }, Report::Quiet},
        FailingCall{"deleted_info", "NWScanForDeletedFiles",
                    [] {
                        NWServer::TNWDeletedFileInfo info;
                        info.Name = "untouched";
                        return !NWServer::getDeletedFileInfo("FS3/VOL1:DATA\\XREPORT.TXT", info) &&
                               info.Name == "untouched";
                    },
                    Report::Quiet},
        FailingCall{"salvage_scan", "NWScanForDeletedFiles",
                    [] {
                        // The failed scan stops the salvage before NWRecoverDeletedFile is ever
                        // called.
                        return !NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "OLD.TXT") &&
                               emu::callCount("NWRecoverDeletedFile") == 0;
                    },
                    Report::Quiet},
        FailingCall{"salvage", "NWRecoverDeletedFile",
                    [] {
                        const bool failed = !NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "OLD.TXT");
                        // Failures are cleared so that the checks below read the real state. Both
                        // deleted files, XREPORT.TXT and REPORT.TXT, must still be listed.
                        emu::clearFailures();
                        // Still in the salvage area, and no file of the new name on the volume.
                        return failed && NWServer::getDeletedFileList(0, "FS3/VOL1:DATA").count() == 2 &&
                               NWServer::getVolFileList("FS3/VOL1:DATA\\OLD.TXT").empty();
                    },
                    Report::Quiet}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
