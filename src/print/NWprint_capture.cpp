// Unit NWprint: capture of the printer ports, the banner name, and printing a file straight into a queue.
#include <cstring>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/print_records.h>
#include <kavel/platform/winapi.h>
#include <kavel/print/NWprint.h>

#include "NWprint_private.h"

namespace NWprint {

using namespace kavel::rtl;

using namespace detail;

namespace {

constexpr std::uint32_t kBlockSize = 2048;

// The read-write capture record for flags; bytes not named stay 0.
void fillCaptureRecord(unsigned char* rw, const TNWCaptureFlags& flags) {
    std::memset(rw, 0, nwrec::CAPTURE_RW_SIZE);
    nwbuf::put(reinterpret_cast<char*>(rw + nwrec::CAPTURE_JOB_DESCRIPTION), nwrec::CAPTURE_JOB_DESCRIPTION_SIZE,
               flags.JobDescription);
    rw[nwrec::CAPTURE_TAB_SIZE] = static_cast<unsigned char>(flags.TabSize & 0xFF);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_COPIES, static_cast<std::uint16_t>(flags.Copies & 0xFFFF));
    std::uint16_t printFlags = 0;
    if (flags.KeepOnClose) printFlags |= nwrec::PRINT_KEEP_ON_CLOSE;
    if (!flags.FormFeed) printFlags |= nwrec::PRINT_NO_FORM_FEED;
    if (flags.TabSize > 0) printFlags |= nwrec::PRINT_EXPAND_TABS;
    if (!flags.BannerText.empty()) printFlags |= nwrec::PRINT_BANNER;
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_PRINT_FLAGS, printFlags);
    nwbuf::put(reinterpret_cast<char*>(rw + nwrec::CAPTURE_FORM_NAME), nwrec::CAPTURE_FORM_NAME_SIZE,
               UpperCase(flags.FormName));
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_FORM_TYPE, static_cast<std::uint16_t>(flags.FormType & 0xFFFF));
    nwbuf::put(reinterpret_cast<char*>(rw + nwrec::CAPTURE_BANNER), nwrec::CAPTURE_BANNER_SIZE, flags.BannerText);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_FLUSH_TIMEOUT,
                                  static_cast<std::uint16_t>(flags.FlushTimeout & 0xFFFF));
    rw[nwrec::CAPTURE_FLUSH_ON_CLOSE] = flags.KeepOnClose ? 0 : 1;
}

// Copies the local file into the open queue file in blocks. A file that cannot be opened copies nothing;
// a read error, or a write that takes less than it was given, ends the copy with what got through.
void copyIntoQueueFile(const std::string& fileName, NWFILE_HANDLE queueFile) {
    const winapi::HFILE local = winapi::_lopen(fileName.c_str(), winapi::OF_READ);
    if (local == winapi::HFILE_ERROR) return;
    unsigned char block[kBlockSize];
    for (;;) {
        std::memset(block, 0, sizeof block);
        const std::uint32_t read = winapi::_lread(local, block, kBlockSize);
        if (read == 0 || read > kBlockSize) break;  // end of file, or the error value
        if (winapi::_lwrite(queueFile, block, read) != read) break;
    }
    winapi::_lclose(local);
}

}  // namespace

bool getCaptureFlags(std::uint8_t device, TNWCaptureFlags& flags) {
    auto* getFlags = cells::NWGetCaptureFlags.get();
    if (!getFlags) return false;
    unsigned char rw[nwrec::CAPTURE_RW_SIZE] = {};
    unsigned char ro[nwrec::CAPTURE_RO_SIZE] = {};
    if (!errors.record(getFlags(device, rw, ro))) return false;

    flags.Copies = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_COPIES);
    flags.TabSize = rw[nwrec::CAPTURE_TAB_SIZE];
    flags.FormType = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_FORM_TYPE);
    flags.FlushTimeout = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_FLUSH_TIMEOUT);
    flags.FormName = nwbuf::get(rw + nwrec::CAPTURE_FORM_NAME, nwrec::CAPTURE_FORM_NAME_SIZE);
    flags.BannerText = nwbuf::get(rw + nwrec::CAPTURE_BANNER, nwrec::CAPTURE_BANNER_SIZE);
    flags.Conn = nwbuf::readAt<std::uint32_t>(ro, nwrec::CAPTURE_RO_CONN);
    // A port that is not captured has no queue; looking up ID 0 would only leave a failure behind.
    const std::uint32_t queue = nwbuf::readAt<std::uint32_t>(ro, nwrec::CAPTURE_RO_QUEUE);
    flags.QueueName = queue != 0 ? kavel::getObjName(flags.Conn, queue) : std::string();
    flags.KeepOnClose = rw[nwrec::CAPTURE_FLUSH_ON_CLOSE] == 0;
    flags.Reserved = false;
    return true;
}

bool setCaptureFlags(std::uint32_t conn, std::uint8_t device, const TNWCaptureFlags& flags) {
    auto* setFlags = cells::NWSetCaptureFlags.get();
    if (!setFlags) return false;
    conn = errors.conn(conn);
    unsigned char rw[nwrec::CAPTURE_RW_SIZE];
    fillCaptureRecord(rw, flags);
    return errors.record(setFlags(conn, device, rw));
}

bool capture(std::uint32_t conn, const std::string& queueName, std::uint8_t device, const TNWCaptureFlags& flags) {
    auto* start = cells::NWStartQueueCapture.get();
    if (!start) return false;
    conn = errors.conn(conn);
    // An unknown queue must not cost the port the capture it has.
    const std::uint32_t queue = queueID(conn, queueName);
    if (queue == 0) return false;
    // Ending a port that is not captured fails; that is not this operation's failure.
    if (auto* end = cells::NWEndCapture.get()) errors.quiet(end(device));
    const nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(UpperCase(queueName));
    if (!errors.record(start(conn, device, queue, name))) return false;
    return setCaptureFlags(conn, device, flags);
}

bool endCap(std::uint8_t device) {
    auto* end = cells::NWEndCapture.get();
    return end && errors.record(end(device));
}

bool isCaptured(std::uint8_t device) {
    auto* status = cells::NWGetCaptureStatus.get();
    if (!status) return false;
    const NWCCODE code = status(device);
    errors.quiet(code);
    return code == nwrec::CAPTURE_ACTIVE;
}

bool setBannerUserName(const std::string& name) {
    auto* setName = cells::NWSetBannerUserName.get();
    return setName && errors.record(setName(name.c_str()));
}

std::string getBannerUserName() {
    auto* getName = cells::NWGetBannerUserName.get();
    if (!getName) return {};
    char name[nwrec::BANNER_NAME_BUFFER_SIZE] = {};
    if (!errors.record(getName(name))) return {};
    return nwbuf::get(name);
}

std::uint8_t getMaxPrinters() {
    auto* count = cells::NWGetMaxPrinters.get();
    if (!count) return 0;
    nuint16 printers = 0;
    if (!errors.record(count(&printers))) return 0;
    return static_cast<std::uint8_t>(printers & 0xFF);
}

bool NPrint(std::uint32_t conn, const std::string& queueName, const std::string& fileName) {
    auto* create = cells::NWCreateQueueFile2.get();
    auto* closeAndStart = cells::NWCloseFileAndStartQueueJob2.get();
    auto* parse = cells::NWParseNetWarePath.get();
    if (!create || !closeAndStart || !cells::NWGetCaptureFlags.get() || !parse) return false;

    // The client's own path parser: the connection the file lives on and the path that describes the job.
    // kavel::parseNetwarePath (drives) takes the same path apart; this needs only the raw call's two answers.
    const nwbuf::Text<nwrec::PATH_SIZE> path(fileName);
    NWCONN_HANDLE fileConn = conn;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!errors.quiet(parse(path, &fileConn, &dirHandle, relative))) return false;
    // A file on a server prints through that server's queue; a workstation file (connection 0) through the
    // queue on the connection the caller named, not through whatever server happens to be primary.
    conn = errors.conn(fileConn != 0 ? fileConn : conn);

    const std::uint32_t queue = queueID(conn, queueName);
    if (queue < 1) return false;

    unsigned char job[nwrec::JOB_RECORD_SIZE] = {};
    nwbuf::writeAt<std::uint32_t>(job, nwrec::JOB_TARGET_SERVER, 0xFFFFFFFF);
    std::memset(job + nwrec::JOB_TARGET_TIME, nwrec::JOB_TIME_ASAP, nwrec::JOB_TIME_SIZE);
    putJobTime(job + nwrec::JOB_ENTRY_TIME, Now());
    nwbuf::writeAt<std::uint16_t>(job, nwrec::JOB_CONTROL, nwrec::JOB_AUTO_START);
    nwbuf::put(reinterpret_cast<char*>(job + nwrec::JOB_DESCRIPTION), nwrec::JOB_DESCRIPTION_SIZE,
               nwbuf::get(relative));
    job[nwrec::JOB_PRINT_COPIES] = 0;  // one copy, high byte first
    job[nwrec::JOB_PRINT_COPIES + 1] = 1;
    TNWCaptureFlags lpt1;
    if (getCaptureFlags(1, lpt1))
        nwbuf::put(reinterpret_cast<char*>(job + nwrec::JOB_PRINT_FORM_NAME), nwrec::JOB_PRINT_FORM_NAME_SIZE,
                   lpt1.FormName);

    NWFILE_HANDLE queueFile = winapi::HFILE_ERROR;
    if (!errors.record(create(conn, queue, job, &queueFile))) return false;
    copyIntoQueueFile(fileName, queueFile);
    // Whatever got copied is submitted: the job is released to the queue only here.
    return errors.record(closeAndStart(conn, queue, nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_NUMBER), queueFile));
}

}  // namespace NWprint
