// The enumerations shared by every unit and control, with NetWare's bindery type codes.
// Ordinals are stored as 8-bit values and streamed by name, so names and order never change.
#pragma once

#include <cstdint>
#include <optional>

#include <kavel/client/objtypes.h>

// Kinds of bindery object.
enum TNWObjType : std::uint8_t {
    nwObjTypeNone,
    nwObjTypeUser,
    nwObjTypeGroup,
    nwObjTypePrintQ,
    nwObjTypeFileServer,
    nwObjTypeJobServer,
    nwObjTypeGateway,
    nwObjTypePrintServer,
    nwObjTypeArchiveQueue,
    nwObjTypeArchiveServer,
    nwObjTypeJobQueue,
    nwObjTypeAdministration,
    nwObjTypeNASSNAServer,
    nwObjTypeRemoteBridge,
    nwObjTypeTCPIPGateway,
    nwObjTypeNDSTree,
    nwObjTypeConnectedServer,
};

// Kinds of list a bound control shows.
enum TNWObjListType : std::uint8_t {
    nwlNone,
    nwlUserList,
    nwlUser,
    nwlGroup,
    nwlPrintQ,
    nwlConnectedFileServer,
    nwlFileServer,
    nwlPrintServer,
    nwlArchiveServer,
    nwlJobQueue,
    nwlAdministration,
    nwlNASSNAServer,
    nwlRemoteBridge,
    nwlTCPIPGateway,
    nwlNDSTree,
    nwlNDSObjList,
};

// Passed unchanged to NWSetNetWareErrorMode.
enum TNWShellErrorMode : std::uint8_t { nwErrInteractive, nwErrNetware, nwErrDOS };

// Passed unchanged to NWSetBroadcastMode and read back as a connection's broadcast state.
enum TNWBroadcastMode : std::uint8_t { nwBroadcastOn, nwBroadcastServerOnly, nwBroadcastOff, nwBroadcastStored };

// NDS attribute syntaxes; ordinals equal the directory's syntax identifiers.
enum TNWDSSynTypes : std::uint8_t {
    SYN_UNKNOWN,
    SYN_DIST_NAME,
    SYN_CE_STRING,
    SYN_CI_STRING,
    SYN_PR_STRING,
    SYN_NU_STRING,
    SYN_CI_LIST,
    SYN_BOOLEAN,
    SYN_INTEGER,
    SYN_OCTET_STRING,
    SYN_TEL_NUMBER,
    SYN_FAX_NUMBER,
    SYN_NET_ADDRESS,
    SYN_OCTET_LIST,
    SYN_EMAIL_ADDRESS,
    SYN_PATH,
    SYN_REPLICA_POINTER,
    SYN_OBJECT_ACL,
    SYN_PO_ADDRESS,
    SYN_TIMESTAMP,
    SYN_CLASS_NAME,
    SYN_STREAM,
    SYN_COUNTER,
    SYN_BACK_LINK,
    SYN_TIME,
    SYN_TYPED_NAME,
    SYN_HOLD,
    SYN_INTERVAL,
    SYNTAX_COUNT,  // the number of syntaxes, not a syntax
};

namespace nwtypes {

// Bindery type codes in the client's high-low form: type n is n * 256.
inline constexpr std::uint16_t OT_USER = nwobj::codeOf(nwobj::USER);
inline constexpr std::uint16_t OT_USER_GROUP = nwobj::codeOf(nwobj::GROUP);
inline constexpr std::uint16_t OT_PRINT_QUEUE = nwobj::codeOf(nwobj::PRINT_QUEUE);
inline constexpr std::uint16_t OT_FILE_SERVER = nwobj::codeOf(nwobj::FILE_SERVER);
inline constexpr std::uint16_t OT_JOB_SERVER = nwobj::codeOf(nwobj::JOB_SERVER);
inline constexpr std::uint16_t OT_GATEWAY = nwobj::codeOf(nwobj::GATEWAY);
inline constexpr std::uint16_t OT_PRINT_SERVER = nwobj::codeOf(nwobj::PRINT_SERVER);
inline constexpr std::uint16_t OT_ARCHIVE_QUEUE = nwobj::codeOf(nwobj::ARCHIVE_QUEUE);
inline constexpr std::uint16_t OT_ARCHIVE_SERVER = nwobj::codeOf(nwobj::ARCHIVE_SERVER);
inline constexpr std::uint16_t OT_JOB_QUEUE = nwobj::codeOf(nwobj::JOB_QUEUE);
inline constexpr std::uint16_t OT_ADMINISTRATION = nwobj::codeOf(nwobj::ADMINISTRATION);
inline constexpr std::uint16_t OT_NAS_SNA_GATEWAY = nwobj::codeOf(nwobj::NAS_SNA_GATEWAY);
inline constexpr std::uint16_t OT_REMOTE_BRIDGE_SERVER = nwobj::codeOf(nwobj::REMOTE_BRIDGE_SERVER);
inline constexpr std::uint16_t OT_TCPIP_GATEWAY = nwobj::codeOf(nwobj::TCPIP_GATEWAY);
// The bindery code of a kind; 0 for none, an NDS tree or a connected server.
std::uint16_t objTypeCode(TNWObjType type);
// The kind a bindery code names; empty for a code that is not one of the fourteen known ones.
std::optional<TNWObjType> objTypeFromCode(std::uint16_t code);
// The bindery code a list kind lists; 0 for the lists that are not bindery scans.
std::uint16_t listTypeCode(TNWObjListType list);

}  // namespace nwtypes
