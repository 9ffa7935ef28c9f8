// The workstation's printer ports: capture to a queue with its options, its end (what the port holds is
// submitted as a job), the banner user name and the number of ports.
#include <kavel/client/print_records.h>

#include "calls/api.h"
#include "calls/common.h"
#include "model/capture.h"
#include "model/queues.h"

namespace emu::impl {

namespace {

// Ports are numbered from 1 up to the configured printer count; 0 and anything above are refused.
bool validDevice(nuint8 device) { return device >= 1 && device <= capture::printers(db()); }

void putCaptureRecord(std::uint8_t* rw, const PrinterPort& p) {
    // The whole record is zeroed first, so bytes between fields and after short texts are 0.
    std::memset(rw, 0, nwrec::CAPTURE_RW_SIZE);
    nwbuf::put(reinterpret_cast<char*>(rw + nwrec::CAPTURE_JOB_DESCRIPTION), nwrec::CAPTURE_JOB_DESCRIPTION_SIZE,
               p.jobDescription);
    rw[nwrec::CAPTURE_JOB_CONTROL] = p.jobControl;
    rw[nwrec::CAPTURE_TAB_SIZE] = p.tabSize;
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_COPIES, p.copies);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_PRINT_FLAGS, p.printFlags);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_MAX_LINES, p.maxLines);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_MAX_CHARS, p.maxChars);
    nwbuf::put(reinterpret_cast<char*>(rw + nwrec::CAPTURE_FORM_NAME), nwrec::CAPTURE_FORM_NAME_SIZE, p.formName);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_FORM_TYPE, p.formType);
    nwbuf::put(reinterpret_cast<char*>(rw + nwrec::CAPTURE_BANNER), nwrec::CAPTURE_BANNER_SIZE, p.banner);
    nwbuf::writeAt<std::uint16_t>(rw, nwrec::CAPTURE_FLUSH_TIMEOUT, p.flushTimeout);
    rw[nwrec::CAPTURE_FLUSH_ON_CLOSE] = p.flushOnClose ? 1 : 0;
}

// Only the settable fields are read back. The port's capture state, handle, server, queue and data
// are left alone, so a record can't start or redirect a capture.
void takeCaptureRecord(const std::uint8_t* rw, PrinterPort& p) {
    p.jobDescription = nwbuf::get(rw + nwrec::CAPTURE_JOB_DESCRIPTION, nwrec::CAPTURE_JOB_DESCRIPTION_SIZE);
    p.jobControl = rw[nwrec::CAPTURE_JOB_CONTROL];
    p.tabSize = rw[nwrec::CAPTURE_TAB_SIZE];
    p.copies = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_COPIES);
    p.printFlags = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_PRINT_FLAGS);
    p.maxLines = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_MAX_LINES);
    p.maxChars = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_MAX_CHARS);
    p.formName = nwbuf::get(rw + nwrec::CAPTURE_FORM_NAME, nwrec::CAPTURE_FORM_NAME_SIZE);
    p.formType = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_FORM_TYPE);
    p.banner = nwbuf::get(rw + nwrec::CAPTURE_BANNER, nwrec::CAPTURE_BANNER_SIZE);
    p.flushTimeout = nwbuf::readAt<std::uint16_t>(rw, nwrec::CAPTURE_FLUSH_TIMEOUT);
    p.flushOnClose = rw[nwrec::CAPTURE_FLUSH_ON_CLOSE] != 0;
}

}  // namespace

NWCCODE NWGetCaptureFlags(nuint8 device, void* flagsRW, void* flagsRO) {
    // Both buffers are required even when the caller needs only one of them.
    if (!flagsRW || !flagsRO || !validDevice(device)) return nwerr::INVALID_PARAMETER;
    const PrinterPort p = capture::port(db(), device);
    putCaptureRecord(static_cast<std::uint8_t*>(flagsRW), p);
    auto* ro = static_cast<std::uint8_t*>(flagsRO);
    std::memset(ro, 0, nwrec::CAPTURE_RO_SIZE);
    // Connection and queue are filled in only while captured; otherwise the read-only record stays
    // all zero.
    if (p.captured) {
        nwbuf::writeAt<std::uint32_t>(ro, nwrec::CAPTURE_RO_CONN, p.handle);
        nwbuf::writeAt<NWOBJ_ID>(ro, nwrec::CAPTURE_RO_QUEUE, wireId(p.queue));
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSetCaptureFlags(NWCONN_HANDLE conn, nuint8 device, const void* flagsRW) {
    if (!flagsRW || !validDevice(device)) return nwerr::INVALID_PARAMETER;
    // The port belongs to the workstation, yet a valid connection is still required before its
    // options change.
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    PrinterPort p = capture::port(db(), device);
    takeCaptureRecord(static_cast<const std::uint8_t*>(flagsRW), p);
    capture::save(db(), p);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWStartQueueCapture(NWCONN_HANDLE conn, nuint8 device, NWOBJ_ID queueID, const char* queueName) {
    if (!queueName || !validDevice(device)) return nwerr::INVALID_PARAMETER;
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    PrinterPort p = capture::port(db(), device);
    // A captured port is ended first; starting over it would lose what it holds.
    if (p.captured) return nwerr::INVALID_PARAMETER;
    const auto q = bindery::find(db(), l->server.name, machineId(queueID));
    // The ID must name a print-queue object whose queue exists. Every other case answers no such
    // queue.
    if (!q || q->type != nwobj::PRINT_QUEUE || !queues::exists(db(), l->server.name, q->id))
        return nwerr::NO_SUCH_QUEUE;
    // The caller's logged-in object must be a user of the queue.
    if (!queues::isUser(db(), l->server.name, l->conn.object, q->id)) return nwerr::NO_QUEUE_RIGHTS;
    p.captured = true;
    // The handle is kept so NWEndCapture, which takes only the device, can find the connection and
    // server again.
    p.handle = conn;
    p.server = l->server.name;
    p.queue = q->id;
    // Any data left from an earlier capture is dropped, so the new capture starts empty.
    p.data.clear();
    capture::save(db(), p);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWEndCapture(nuint8 device) {
    if (!validDevice(device)) return nwerr::INVALID_PARAMETER;
    PrinterPort p = capture::port(db(), device);
    if (!p.captured) return nwerr::INVALID_PARAMETER;
    // An empty port submits nothing and is simply released.
    if (!p.data.empty()) {
        // What the port holds goes to its queue as the user's job, with the capture's options.
        const auto l = link(p.handle);
        const auto q = l ? bindery::find(db(), l->server.name, p.queue) : std::nullopt;
        // If the connection or the queue is gone, the call fails before the reset below, so the
        // port stays captured with its data.
        if (!l || !q || !queues::exists(db(), l->server.name, q->id)) return nwerr::NO_SUCH_QUEUE;
        QueueJob job;
        job.client = l->conn.object;
        job.clientStation = l->conn.number;
        job.entered = l->server.now();
        job.control = nwrec::JOB_AUTO_START;
        // Without a description the job is named after the port: device 2 gives "LPT2 Catch".
        job.description = p.jobDescription.empty() ? "LPT" + std::to_string(device) + " Catch" : p.jobDescription;
        // A copy count of 0 is sent as 1.
        job.copies = p.copies == 0 ? 1 : p.copies;
        job.formName = p.formName;
        // A failed submission also returns before the reset, leaving the port captured and its
        // data kept.
        if (!queues::submit(detail::network(), l->server.name, *q, job, p.data)) return nwerr::FAILURE;
        if (noting()) note("job=" + std::to_string(job.number));
    }
    // The port is reset and saved only after a successful submission, or when there was nothing to
    // submit.
    p.captured = false;
    p.handle = 0;
    p.server.clear();
    p.queue = 0;
    p.data.clear();
    capture::save(db(), p);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetCaptureStatus(nuint8 device) {
    if (!validDevice(device)) return nwerr::INVALID_PARAMETER;
    // An active capture is reported through the return code itself, since there is no
    // out-parameter.
    return capture::port(db(), device).captured ? nwrec::CAPTURE_ACTIVE : nwerr::SUCCESSFUL;
}

NWCCODE NWSetBannerUserName(const char* userName) {
    // The name is read up to the buffer size and then cut to BANNER_NAME_MAX characters, so a
    // longer name is shortened rather than refused.
    const auto name = inText(userName, nwrec::BANNER_NAME_BUFFER_SIZE);
    if (!name) return nwerr::INVALID_PARAMETER;
    capture::setBannerUserName(db(), name->substr(0, nwrec::BANNER_NAME_MAX));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetBannerUserName(char* userName) {
    if (!userName) return nwerr::INVALID_PARAMETER;
    // The caller's buffer must hold BANNER_NAME_BUFFER_SIZE bytes.
    nwbuf::put(userName, nwrec::BANNER_NAME_BUFFER_SIZE, capture::bannerUserName(db()));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetMaxPrinters(nuint16* numPrinters) {
    if (!numPrinters) return nwerr::INVALID_PARAMETER;
    *numPrinters = capture::printers(db());
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
