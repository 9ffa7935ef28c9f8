// Unit NWprint: print queues and capture. The jobs of a queue and its user, operator and server lists;
// redirecting the workstation's printer ports to queues; printing a file straight into a queue.
//
// No operation raises: a failure returns false, 0, an empty text or an empty list and leaves the client's
// completion code in lasterror (a queue that cannot be found leaves its code in unit kavel's lasterror).
// A connection handle of 0 means the primary connection, except in the operations that take a
// TNWQueueJobInfo: they pass its Conn on as it is.
#pragma once

#include <cstdint>
#include <string>

#include <kavel/client/nwclient.h>
#include <kavel/client/print_records.h>
#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>

namespace NWprint {

using kavel::rtl::TDateTime;
using kavel::rtl::TObject;
using kavel::rtl::TStringList;

// ---- records

// One job of a queue: Conn, QueueName and JobNumber name it, the rest is what the server reports.
struct TNWQueueJobInfo {
    std::uint32_t Conn = 0;
    std::string QueueName;
    std::uint32_t JobNumber = 0;
    std::string OwnerName;        // the job's client
    std::string ServerName;       // the file server of Conn
    std::string QueueServerName;  // the server printing the job, empty when none does
    std::string JobFileName;
    std::string JobDescription;   // written cut to 49 characters, what the server's field holds
    std::uint32_t ClientID = 0;   // client order
    TDateTime EntryDateTime = 0;  // now when the server's bytes make no date
    TDateTime ExecDateTime = 0;   // now for "as soon as possible"; below 1.0 when written: as soon as possible
    std::uint16_t JobPosition = 0;
    bool AutoStart = false;       // job control flag 0x08
    bool Restart = false;         // 0x10
    bool EntryOpen = false;       // 0x20
    bool UserHold = false;        // 0x40
    bool OperatorHold = false;    // 0x80
};

// Job numbers of a queue (getQueueJobNumbers); entries not filled hold all bits set.
using TNWJobNumbers = std::uint32_t[nwrec::JOB_NUMBERS_MAX];

// Options of a captured printer port.
struct TNWCaptureFlags {
    std::int32_t Copies = 0;
    std::int32_t TabSize = 0;       // above 0 also turns tab expansion on when written
    std::int32_t FormType = 0;
    std::int32_t FlushTimeout = 0;  // seconds
    std::string JobDescription;     // written only; cut to 49 characters
    std::string FormName;           // written upper-cased, cut to 12 characters
    std::string BannerText;         // written cut to 12 characters
    std::string QueueName;          // read only
    std::uint32_t Conn = 0;         // read only
    bool KeepOnClose = false;
    bool FormFeed = false;          // written only; false suppresses the form feed at the end of a job
    bool Reserved = false;          // always false when read
};

// ---- state
extern std::int32_t lasterror;

class TNWPrint : public TObject {
public:
    std::string getLastError() const;  // lasterror as hexadecimal, at least 4 digits
    void resetLastError();
};

// ---- queue jobs
bool getQueueJobNumbers(std::uint32_t conn, const std::string& queueName, TNWJobNumbers& jobs);  // at most 250
// Fills list with "OWNER[station]<tab>status<tab>description", the job number attached; status is Active,
// Paused, Operator or Waiting. Jobs that cannot be read are left out.
bool getQueueJobList(std::uint32_t conn, const std::string& queueName, TStringList& list);
bool getQueueJobInfo(TNWQueueJobInfo& info);
bool setQueueJobInfo(const TNWQueueJobInfo& info);  // times, control flags, position, description
bool setQueueJobPosition(TNWQueueJobInfo& info, std::uint16_t newPosition);  // JobPosition kept on failure
bool deleteQueueJob(const TNWQueueJobInfo& info);
// The size in bytes of a job's file; an addition of this library for tools that show it.
bool getQueueJobSize(const TNWQueueJobInfo& info, std::uint32_t& size);

// ---- queue member lists: names gathered up to the first segment the client refuses
TStringList getQueueUsers(std::uint32_t conn, const std::string& queueName);
TStringList getQueueOperators(std::uint32_t conn, const std::string& queueName);
TStringList getQueueServers(std::uint32_t conn, const std::string& queueName);
// Whether userName is an operator of the queue or in one of its operator groups; an empty name, or the name
// of the user logged in on conn, asks for that user.
bool isQueueOperator(std::uint32_t conn, const std::string& queueName, const std::string& userName);

// ---- capture and direct printing; device 1 is LPT1
bool getCaptureFlags(std::uint8_t device, TNWCaptureFlags& flags);  // JobDescription and FormFeed untouched
bool setCaptureFlags(std::uint32_t conn, std::uint8_t device, const TNWCaptureFlags& flags);
// Ends any capture of the device, then captures it to the queue with flags; an unknown queue ends nothing.
bool capture(std::uint32_t conn, const std::string& queueName, std::uint8_t device, const TNWCaptureFlags& flags);
bool endCap(std::uint8_t device);
bool isCaptured(std::uint8_t device);  // records no code
bool setBannerUserName(const std::string& name);
std::string getBannerUserName();       // empty on failure
std::uint8_t getMaxPrinters();         // 0 on failure
// Prints a file through a queue as one new job, copied in blocks of 2048 bytes. The path must be one the
// client can parse; a file that cannot be opened gives an empty job.
bool NPrint(std::uint32_t conn, const std::string& queueName, const std::string& fileName);

}  // namespace NWprint
