/*
 * Keeps the workstation's printer-port capture state in two tables of the "capture" area: one
 * settings row, fixed at id 1, holding the port count and the banner user name, and one row per
 * device that has been saved. fillDefaults seeds the settings row when the area is created, so
 * printers and bannerUserName normally find it; both still fall back to DEFAULT_PRINTERS or an
 * empty text without it. port and save move a whole PrinterPort at once.
 */
#include "model/capture.h"

namespace emu::capture {

namespace {
// Only the id is given, so every other column takes its schema default: a new store starts with 3
// printers and an empty banner user name.
void fillDefaults(Db& db) { db.run(Sql("INSERT INTO printing(id) VALUES (1)")); }
}  // namespace

// The CHECK on id keeps printing to a single row, and device is bounded to 1..9 like printers. The
// column defaults match PrinterPort's member defaults (copies 1, flush_on_close 1), so a fresh
// PrinterPort saved and read back is unchanged.
const Area AREA = {"capture", R"(
CREATE TABLE printing (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    printers INTEGER NOT NULL DEFAULT 3 CHECK (printers BETWEEN 1 AND 9),
    banner_user_name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE printer_ports (
    device INTEGER PRIMARY KEY CHECK (device BETWEEN 1 AND 9),
    captured INTEGER NOT NULL DEFAULT 0,
    handle INTEGER NOT NULL DEFAULT 0, server TEXT NOT NULL DEFAULT '', queue INTEGER NOT NULL DEFAULT 0,
    job_description TEXT NOT NULL DEFAULT '', job_control INTEGER NOT NULL DEFAULT 0,
    tab_size INTEGER NOT NULL DEFAULT 0, copies INTEGER NOT NULL DEFAULT 1, print_flags INTEGER NOT NULL DEFAULT 0,
    max_lines INTEGER NOT NULL DEFAULT 0, max_chars INTEGER NOT NULL DEFAULT 0,
    form_name TEXT NOT NULL DEFAULT '', form_type INTEGER NOT NULL DEFAULT 0, banner TEXT NOT NULL DEFAULT '',
    flush_timeout INTEGER NOT NULL DEFAULT 0, flush_on_close INTEGER NOT NULL DEFAULT 1,
    data BLOB NOT NULL DEFAULT X''
);
)", fillDefaults};

std::uint8_t printers(Db& db) {
    // The narrowing cast loses nothing because the CHECK keeps printers within 1..9.
    return static_cast<std::uint8_t>(db.scalar(Sql("SELECT printers FROM printing WHERE id = 1"), DEFAULT_PRINTERS));
}

std::string bannerUserName(Db& db) {
    Statement q = db.query(Sql("SELECT banner_user_name FROM printing WHERE id = 1"));
    return q.next() ? q.text(0) : std::string();
}

void setBannerUserName(Db& db, std::string_view name) {
    // Upsert: creates the settings row if it is missing, otherwise changes only banner_user_name
    // and leaves printers as it was.
    db.run(Sql("INSERT INTO printing(id, banner_user_name) VALUES (1, ?) "
               "ON CONFLICT(id) DO UPDATE SET banner_user_name = excluded.banner_user_name"),
           name);
}

PrinterPort port(Db& db, std::uint8_t device) {
    PrinterPort p;
    p.device = device;
    Statement q = db.query(Sql("SELECT captured, handle, server, queue, job_description, job_control, tab_size, copies, "
                               "print_flags, max_lines, max_chars, form_name, form_type, banner, flush_timeout, "
                               "flush_on_close, data FROM printer_ports WHERE device = ?"),
                           device);
    // A device with no saved row comes back as a default PrinterPort with only device set, so it
    // reads as not captured.
    if (!q.next()) return p;
    // The column indexes from here on must follow the SELECT list exactly; a column added there
    // shifts every later index.
    p.captured = q.integer(0) != 0;
    p.handle = q.as<std::uint32_t>(1);
    p.server = q.text(2);
    p.queue = q.as<ObjectId>(3);
    p.jobDescription = q.text(4);
    p.jobControl = q.as<std::uint8_t>(5);
    p.tabSize = q.as<std::uint8_t>(6);
    p.copies = q.as<std::uint16_t>(7);
    p.printFlags = q.as<std::uint16_t>(8);
    p.maxLines = q.as<std::uint16_t>(9);
    p.maxChars = q.as<std::uint16_t>(10);
    p.formName = q.text(11);
    p.formType = q.as<std::uint16_t>(12);
    p.banner = q.text(13);
    p.flushTimeout = q.as<std::uint16_t>(14);
    p.flushOnClose = q.integer(15) != 0;
    p.data = q.blob(16);
    return p;
}

void save(Db& db, const PrinterPort& p) {
    // INSERT OR REPLACE keys on device and writes every column, so the stored row becomes exactly
    // p. The bools are written as 0 and 1 to match the != 0 tests in port.
    db.run(Sql("INSERT OR REPLACE INTO printer_ports(device, captured, handle, server, queue, job_description, "
               "job_control, tab_size, copies, print_flags, max_lines, max_chars, form_name, form_type, banner, "
               "flush_timeout, flush_on_close, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           p.device, p.captured ? 1 : 0, p.handle, p.server, p.queue, p.jobDescription, p.jobControl, p.tabSize,
           p.copies, p.printFlags, p.maxLines, p.maxChars, p.formName, p.formType, p.banner, p.flushTimeout,
           p.flushOnClose ? 1 : 0, p.data);
}

}  // namespace emu::capture
