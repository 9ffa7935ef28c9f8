// NetWare completion codes: the ones the emulated client answers with and the tool explains.
// Codes 0x88xx come from the requester on the workstation, 0x89xx from the server.
#pragma once

#include <cstdint>
#include <string_view>

namespace nwerr {

inline constexpr std::uint32_t SUCCESSFUL = 0x0000;
inline constexpr std::uint32_t ALREADY_ATTACHED = 0x8800;
inline constexpr std::uint32_t INVALID_CONNECTION = 0x8801;
inline constexpr std::uint32_t BAD_DRIVE_BASE = 0x8805;  // not a network drive of this workstation
inline constexpr std::uint32_t NO_FREE_CONNECTION_SLOTS = 0x8806;  // the workstation's or server's table is full
inline constexpr std::uint32_t NO_CONNECTION_TO_SERVER = 0x880F;
inline constexpr std::uint32_t NO_MORE_ENTRIES = 0x8812;  // end of a requester-side scan
inline constexpr std::uint32_t BUFFER_TOO_SMALL = 0x8814;
inline constexpr std::uint32_t INVALID_PARAMETER = 0x8836;
inline constexpr std::uint32_t UNKNOWN_FILE_SERVER = 0x8847;
inline constexpr std::uint32_t INVALID_INFO_TYPE = 0x886A;
inline constexpr std::uint32_t INVALID_DATE_TIME = 0x8871;  // an unpacked date or time out of range
inline constexpr std::uint32_t REQUESTER_FAILURE = 0x88FF;  // the client cannot reach its network
inline constexpr std::uint32_t INSUFFICIENT_SPACE = 0x8901;  // the volume, the owner's restriction or the server's disk is full: nothing was changed
inline constexpr std::uint32_t SEMAPHORE_OVERFLOW = INSUFFICIENT_SPACE;  // the server's same code, for a signal beyond the highest value
inline constexpr std::uint32_t REQUEST_NOT_SUPPORTED = 0x897E;  // the server's version lacks the request
inline constexpr std::uint32_t NO_CREATE_PRIVILEGES = 0x8984;  // no create right there
inline constexpr std::uint32_t NO_DELETE_PRIVILEGES = 0x898A;  // no erase right there
inline constexpr std::uint32_t NO_MODIFY_PRIVILEGES = 0x898C;  // no modify (or, for trustees, access control) right there
inline constexpr std::uint32_t IO_FAILURE = 0x8983;  // the server could not write: nothing was changed
inline constexpr std::uint32_t INVALID_FILE_HANDLE = 0x8988;
inline constexpr std::uint32_t NAME_EXISTS = 0x8992;            // a rename or recovery onto a taken name
inline constexpr std::uint32_t SERVER_OUT_OF_MEMORY = 0x8996;
inline constexpr std::uint32_t NO_SUCH_VOLUME = 0x8998;
inline constexpr std::uint32_t BAD_DIRECTORY_HANDLE = 0x899B;
inline constexpr std::uint32_t INVALID_PATH = 0x899C;
inline constexpr std::uint32_t NO_SUCH_QUEUE = 0x89D1;
inline constexpr std::uint32_t NO_QUEUE_RIGHTS = 0x89D3;  // not a user or operator of the queue
inline constexpr std::uint32_t QUEUE_FULL = 0x89D4;
inline constexpr std::uint32_t NO_SUCH_JOB = 0x89D5;
inline constexpr std::uint32_t NO_JOB_RIGHTS = 0x89D6;    // neither the job's owner nor a queue operator
inline constexpr std::uint32_t NO_MORE_TRUSTEES = INVALID_PATH;  // the server ends a trustee scan with it
inline constexpr std::uint32_t NO_MORE_DIRECTORY_HANDLES = 0x899D;
inline constexpr std::uint32_t INVALID_FILENAME = 0x899E;
inline constexpr std::uint32_t NO_ACCOUNT_PRIVILEGES = 0x89C0;
inline constexpr std::uint32_t NO_ACCOUNT_BALANCE = 0x89C1;
inline constexpr std::uint32_t CREDIT_LIMIT_EXCEEDED = 0x89C2;
inline constexpr std::uint32_t INTRUDER_DETECTION_LOCK = 0x89C5;
inline constexpr std::uint32_t PASSWORD_NOT_UNIQUE = 0x89D7;
inline constexpr std::uint32_t PASSWORD_TOO_SHORT = 0x89D8;
inline constexpr std::uint32_t MAXIMUM_LOGINS_EXCEEDED = 0x89D9;
inline constexpr std::uint32_t LOGINS_DISABLED = MAXIMUM_LOGINS_EXCEEDED;  // the server's same answer when it takes no logins
inline constexpr std::uint32_t LOGIN_TIME_RESTRICTED = 0x89DA;
inline constexpr std::uint32_t LOGIN_STATION_RESTRICTED = 0x89DB;
inline constexpr std::uint32_t ACCOUNT_DISABLED = 0x89DC;  // disabled or expired
inline constexpr std::uint32_t PASSWORD_EXPIRED_NO_GRACE = 0x89DE;
inline constexpr std::uint32_t PASSWORD_EXPIRED = 0x89DF;  // the login goes through on a grace login
inline constexpr std::uint32_t NOT_ITEM_PROPERTY = 0x89E8;
inline constexpr std::uint32_t MEMBER_EXISTS = 0x89E9;
inline constexpr std::uint32_t NO_SUCH_MEMBER = 0x89EA;
inline constexpr std::uint32_t PROPERTY_NOT_SET = 0x89EB;   // property is an item, not a set
inline constexpr std::uint32_t NO_SUCH_SEGMENT = 0x89EC;
inline constexpr std::uint32_t PROPERTY_EXISTS = 0x89ED;
inline constexpr std::uint32_t OBJECT_EXISTS = 0x89EE;
inline constexpr std::uint32_t INVALID_NAME = 0x89EF;
inline constexpr std::uint32_t WILDCARD_NOT_ALLOWED = 0x89F0;
inline constexpr std::uint32_t INVALID_BINDERY_SECURITY = 0x89F1;
inline constexpr std::uint32_t NOT_BINDERY_ADMIN = 0x89C6;  // no console operator rights
inline constexpr std::uint32_t NO_OBJECT_READ_PRIVILEGE = 0x89F2;
inline constexpr std::uint32_t NO_OBJECT_RENAME_PRIVILEGE = 0x89F3;
inline constexpr std::uint32_t NO_OBJECT_DELETE_PRIVILEGE = 0x89F4;
inline constexpr std::uint32_t NO_OBJECT_CREATE_PRIVILEGE = 0x89F5;
inline constexpr std::uint32_t NO_PROPERTY_DELETE_PRIVILEGE = 0x89F6;
inline constexpr std::uint32_t NO_PROPERTY_CREATE_PRIVILEGE = 0x89F7;
inline constexpr std::uint32_t NO_PROPERTY_WRITE_PRIVILEGE = 0x89F8;
inline constexpr std::uint32_t NO_PROPERTY_READ_PRIVILEGE = 0x89F9;
inline constexpr std::uint32_t NO_SUCH_PROPERTY = 0x89FB;
inline constexpr std::uint32_t NO_SUCH_OBJECT = 0x89FC;
inline constexpr std::uint32_t BAD_STATION_NUMBER = 0x89FD;
inline constexpr std::uint32_t BINDERY_LOCKED = 0x89FE;
inline constexpr std::uint32_t NO_SUCH_TRUSTEE = 0x89FE;  // the same code from the directory calls
inline constexpr std::uint32_t TIMEOUT_FAILURE = 0x89FE;  // the server's same code, for a wait that timed out
inline constexpr std::uint32_t FAILURE = 0x89FF;  // also a wrong password
inline constexpr std::uint32_t NO_FILES_FOUND = FAILURE;  // the end of a directory or salvage scan
// The library's own codes, kept in the units' lasterror as the client's are.
inline constexpr std::uint32_t LIBRARY_NOT_LOADED = 0xFFFF;
inline constexpr std::uint32_t NO_ENTRY_POINT = 0xFFFFFFFF;

// The meaning of a known code, empty for any other.
constexpr std::string_view text(std::uint32_t code) {
    switch (code) {
        case SUCCESSFUL: return "successful";
        case ALREADY_ATTACHED: return "already attached";
        case INVALID_CONNECTION: return "invalid connection";
        case BAD_DRIVE_BASE: return "not a network drive";
        case NO_FREE_CONNECTION_SLOTS: return "no free connection slots";
        case NO_CONNECTION_TO_SERVER: return "no connection to server";
        case NO_MORE_ENTRIES: return "no more entries";
        case BUFFER_TOO_SMALL: return "buffer too small";
        case INVALID_PARAMETER: return "invalid parameter";
        case UNKNOWN_FILE_SERVER: return "unknown file server";
        case INVALID_INFO_TYPE: return "invalid information type";
        case INVALID_DATE_TIME: return "invalid date or time";
        case REQUESTER_FAILURE: return "network not available";
        case INSUFFICIENT_SPACE: return "insufficient disk space (or semaphore overflow): the change was not saved";
        case IO_FAILURE: return "disk I/O error: the change was not saved";
        case NAME_EXISTS: return "a file of that name exists";
        case BAD_DIRECTORY_HANDLE: return "bad directory handle";
        case NO_MORE_DIRECTORY_HANDLES: return "no more directory handles";
        case INVALID_FILENAME: return "invalid file name";
        case REQUEST_NOT_SUPPORTED: return "request not supported by the server";
        case INVALID_FILE_HANDLE: return "invalid file handle";
        case NO_MODIFY_PRIVILEGES: return "no modify privileges there";
        case NO_CREATE_PRIVILEGES: return "no create privileges there";
        case NO_DELETE_PRIVILEGES: return "no erase privileges there";
        case SERVER_OUT_OF_MEMORY: return "server out of memory";
        case NO_SUCH_VOLUME: return "no such volume";
        case NO_SUCH_QUEUE: return "no such queue";
        case NO_QUEUE_RIGHTS: return "no rights to the queue";
        case QUEUE_FULL: return "queue full";
        case NO_SUCH_JOB: return "no such job";
        case NO_JOB_RIGHTS: return "no rights to the job";
        case INVALID_PATH: return "invalid path or no more trustees";
        case NO_ACCOUNT_PRIVILEGES: return "no account privileges";
        case NO_ACCOUNT_BALANCE: return "no account balance";
        case CREDIT_LIMIT_EXCEEDED: return "credit limit exceeded";
        case INTRUDER_DETECTION_LOCK: return "account locked by intruder detection";
        case PASSWORD_NOT_UNIQUE: return "password used before";
        case PASSWORD_TOO_SHORT: return "password too short";
        case MAXIMUM_LOGINS_EXCEEDED: return "maximum connections in use or logins disabled";
        case LOGIN_TIME_RESTRICTED: return "login not allowed at this time";
        case LOGIN_STATION_RESTRICTED: return "login not allowed from this station";
        case ACCOUNT_DISABLED: return "account disabled or expired";
        case PASSWORD_EXPIRED_NO_GRACE: return "password expired, no grace logins left";
        case PASSWORD_EXPIRED: return "password expired";
        case NOT_ITEM_PROPERTY: return "property is not an item";
        case MEMBER_EXISTS: return "already a member";
        case NO_SUCH_MEMBER: return "no such member";
        case PROPERTY_NOT_SET: return "property is not a set";
        case NO_SUCH_SEGMENT: return "no such segment";
        case PROPERTY_EXISTS: return "property exists";
        case OBJECT_EXISTS: return "object exists";
        case INVALID_NAME: return "invalid name";
        case WILDCARD_NOT_ALLOWED: return "wildcard not allowed";
        case INVALID_BINDERY_SECURITY: return "invalid security";
        case NOT_BINDERY_ADMIN: return "no console rights";
        case NO_OBJECT_READ_PRIVILEGE: return "no object read privilege";
        case NO_OBJECT_RENAME_PRIVILEGE: return "no object rename privilege";
        case NO_OBJECT_DELETE_PRIVILEGE: return "no object delete privilege";
        case NO_OBJECT_CREATE_PRIVILEGE: return "no object create privilege";
        case NO_PROPERTY_DELETE_PRIVILEGE: return "no property delete privilege";
        case NO_PROPERTY_CREATE_PRIVILEGE: return "no property create privilege";
        case NO_PROPERTY_WRITE_PRIVILEGE: return "no property write privilege";
        case NO_PROPERTY_READ_PRIVILEGE: return "no property read privilege";
        case NO_SUCH_PROPERTY: return "no such property";
        case NO_SUCH_OBJECT: return "no such object";
        case BAD_STATION_NUMBER: return "bad station number";
        case BINDERY_LOCKED: return "bindery locked, no such trustee or timed out";
        case FAILURE: return "failure, no files found or wrong password";
        case LIBRARY_NOT_LOADED: return "client library not loaded";
        case NO_ENTRY_POINT: return "no client entry point";
        default: return {};
    }
}

}  // namespace nwerr
