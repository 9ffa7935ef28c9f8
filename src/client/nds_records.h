// The directory client's own types, the keys, verbs and sizes of its contexts and buffers, the layouts of the
// records it fills, and its completion codes: shared by the library and the emulated client.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kavel/client/types.h>

using nint32 = std::int32_t;
using NWDSCCODE = std::int32_t;          // 0 success; the directory's failures are negative (-601)
using NWDSContextHandle = std::int32_t;  // a value below 1 is no context

// The client's form of a path value: the name space, then the volume object's name and the path on it.
// A value read back holds both texts in the same block, after the record.
struct Path_T {
    nuint32 nameSpaceType;
    char* volumeName;
    char* path;
};

// A request or result buffer; only the client knows what is inside.
struct Buf_T;
using pBuf_T = Buf_T*;

// A search filter being built, token by token; only the client knows what is inside. Putting it into a
// filter buffer frees it; a filter never put must be freed.
struct Filter_Cursor_T;
using pFilter_Cursor_T = Filter_Cursor_T*;
// Called for each token value when a filter is put or freed; null when the caller owns no value memory.
using NWDSFreeFilterValue = void(NWAPI*)(nuint32 syntax, void* value);

// The client's form of an ACL value: the attribute it protects, the trustee, the privileges. A value read
// back holds both texts in the same block, after the record.
struct Object_ACL_T {
    char* protectedAttrName;
    char* subjectName;
    nuint32 privileges;
};

namespace ndsrec {

// Context keys.
inline constexpr int DCK_FLAGS = 1;
inline constexpr int DCK_NAME_CONTEXT = 3;

// Bits of a context's flag word.
inline constexpr nuint32 DCV_DEREF_ALIASES = 0x01;
inline constexpr nuint32 DCV_XLATE_STRINGS = 0x02;
inline constexpr nuint32 DCV_TYPELESS_NAMES = 0x04;
inline constexpr nuint32 DCV_ASYNC_MODE = 0x08;
inline constexpr nuint32 DCV_CANONICALIZE_NAMES = 0x10;
inline constexpr nuint32 DCV_DEREF_BASE_CLASS = 0x40;
inline constexpr nuint32 DCV_DISALLOW_REFERRALS = 0x80;
// The flags a new context starts with.
inline constexpr nuint32 DCV_DEFAULT = DCV_DEREF_ALIASES | DCV_XLATE_STRINGS | DCV_CANONICALIZE_NAMES;

// Verbs a buffer is prepared for.
inline constexpr nuint32 DSV_READ = 3;
inline constexpr nuint32 DSV_SEARCH = 6;
inline constexpr nuint32 DSV_ADD_ENTRY = 7;
inline constexpr nuint32 DSV_MODIFY_ENTRY = 9;
inline constexpr nuint32 DSV_SEARCH_FILTER = 28;

// Change kinds of a modification.
inline constexpr nuint32 DS_ADD_VALUE = 2;
inline constexpr nuint32 DS_REMOVE_VALUE = 3;
inline constexpr nuint32 DS_OVERWRITE_VALUE = 5;

// What a read returns.
inline constexpr nuint32 DS_ATTRIBUTE_NAMES = 0;
inline constexpr nuint32 DS_ATTRIBUTE_VALUES = 1;

// The size of every request and result buffer, and the iteration handle before the first and after the
// last reply.
inline constexpr nuint32 DEFAULT_MESSAGE_LEN = 4096;
inline constexpr nint32 NO_MORE_ITERATIONS = -1;

// Tokens of a search filter.
inline constexpr nuint16 FTOK_END = 0;
inline constexpr nuint16 FTOK_OR = 1;
inline constexpr nuint16 FTOK_AND = 2;
inline constexpr nuint16 FTOK_NOT = 3;
inline constexpr nuint16 FTOK_LPAREN = 4;
inline constexpr nuint16 FTOK_RPAREN = 5;
inline constexpr nuint16 FTOK_AVAL = 6;
inline constexpr nuint16 FTOK_EQ = 7;
inline constexpr nuint16 FTOK_GE = 8;
inline constexpr nuint16 FTOK_LE = 9;
inline constexpr nuint16 FTOK_APPROX = 10;
inline constexpr nuint16 FTOK_ANAME = 14;
inline constexpr nuint16 FTOK_PRESENT = 15;
inline constexpr nuint16 FTOK_RDN = 16;
inline constexpr nuint16 FTOK_BASECLS = 17;

// How far a search reaches below its base object.
inline constexpr nint32 DS_SEARCH_ENTRY = 0;
inline constexpr nint32 DS_SEARCH_SUBORDINATES = 1;
inline constexpr nint32 DS_SEARCH_SUBTREE = 2;

// The pseudo-attributes rights are asked for, and the trustee that stands for an inherited rights filter.
inline constexpr const char* ENTRY_RIGHTS = "[Entry Rights]";
inline constexpr const char* ALL_ATTRIBUTE_RIGHTS = "[All Attribute Rights]";
inline constexpr const char* SMS_RIGHTS = "[SMS Rights]";
inline constexpr const char* INHERITANCE_MASK = "[Inheritance Mask]";

// Privileges over an entry, and over its attributes.
inline constexpr nuint32 DS_ENTRY_BROWSE = 0x01;
inline constexpr nuint32 DS_ENTRY_ADD = 0x02;
inline constexpr nuint32 DS_ENTRY_DELETE = 0x04;
inline constexpr nuint32 DS_ENTRY_RENAME = 0x08;
inline constexpr nuint32 DS_ENTRY_SUPERVISOR = 0x10;
inline constexpr nuint32 DS_ATTR_COMPARE = 0x01;
inline constexpr nuint32 DS_ATTR_READ = 0x02;
inline constexpr nuint32 DS_ATTR_WRITE = 0x04;
inline constexpr nuint32 DS_ATTR_SELF = 0x08;
inline constexpr nuint32 DS_ATTR_SUPERVISOR = 0x20;

// Syntax identifiers run below this.
inline constexpr nuint32 SYNTAX_LIMIT = 28;

// Text buffers, zero included.
inline constexpr std::size_t OBJECT_NAME_SIZE = 48;
inline constexpr std::size_t CONTEXT_NAME_SIZE = 128;
inline constexpr std::size_t LONG_NAME_SIZE = 256;
inline constexpr std::size_t ATTR_NAME_SIZE = 34;  // the directory's attribute names are at most 32 characters
inline constexpr std::size_t MAX_ATTR_NAME_CHARS = 32;
inline constexpr std::size_t PASSWORD_SIZE = 48;
inline constexpr std::size_t LONG_PASSWORD_SIZE = 128;
inline constexpr std::size_t TREE_NAME_SIZE = 48;        // NWIsDSServer
inline constexpr std::size_t TREE_SCAN_NAME_SIZE = 128;  // NWDSScanForAvailableTrees
inline constexpr std::size_t TREE_NAME_PADDED = 32;      // the client pads tree names with "_" to this length
inline constexpr std::size_t MAX_DN_CHARS = 256;         // the longest distinguished name the directory keeps
// Names the client writes back are received in buffers that hold the longest one, whatever size the
// request's own buffers have.
inline constexpr std::size_t DN_BUFFER_SIZE = MAX_DN_CHARS + 1;

// Locale record filled by NWLlocaleconv.
inline constexpr std::size_t LOCALE_SIZE = 132;
inline constexpr std::size_t LOCALE_CODE_PAGE = 56;  // 32-bit
inline constexpr std::size_t LOCALE_COUNTRY = 60;    // 32-bit

// Object-information record of a listing: flags, subordinate count, modification time (32-bit each), then
// the base class name.
inline constexpr std::size_t OBJECT_INFO_SIZE = 80;
inline constexpr std::size_t OBJECT_INFO_FLAGS = 0;
inline constexpr std::size_t OBJECT_INFO_SUBORDINATES = 4;
inline constexpr std::size_t OBJECT_INFO_MODIFIED = 8;
inline constexpr std::size_t OBJECT_INFO_BASE_CLASS = 12;
inline constexpr std::size_t OBJECT_INFO_BASE_CLASS_SIZE = OBJECT_INFO_SIZE - OBJECT_INFO_BASE_CLASS;

}  // namespace ndsrec

// The directory's completion codes the emulated client answers with and the tool explains: -3xx come from the
// client on the workstation, -6xx from the directory.
namespace ndserr {

inline constexpr NWDSCCODE NOT_ENOUGH_MEMORY = -301;
inline constexpr NWDSCCODE BAD_KEY = -302;
inline constexpr NWDSCCODE BAD_CONTEXT = -303;
inline constexpr NWDSCCODE BUFFER_FULL = -304;
inline constexpr NWDSCCODE BUFFER_EMPTY = -307;
inline constexpr NWDSCCODE BAD_VERB = -308;
inline constexpr NWDSCCODE ATTR_TYPE_EXPECTED = -311;
inline constexpr NWDSCCODE INVALID_OBJECT_NAME = -314;
inline constexpr NWDSCCODE INVALID_HANDLE = -322;
inline constexpr NWDSCCODE BUFFER_ZERO_LENGTH = -323;
inline constexpr NWDSCCODE INVALID_ATTR_SYNTAX = -325;
inline constexpr NWDSCCODE CONTEXT_CREATION = -328;
inline constexpr NWDSCCODE NULL_POINTER = -331;
inline constexpr NWDSCCODE NO_CONNECTION = -333;
inline constexpr NWDSCCODE NOT_LOGGED_IN = -337;
inline constexpr NWDSCCODE NO_SUCH_SYNTAX = -342;
inline constexpr NWDSCCODE INVALID_DS_NAME = -343;
inline constexpr NWDSCCODE ATTR_NAME_TOO_LONG = -344;
inline constexpr NWDSCCODE NO_SUCH_ENTRY = -601;
inline constexpr NWDSCCODE NO_SUCH_VALUE = -602;
inline constexpr NWDSCCODE NO_SUCH_ATTRIBUTE = -603;
inline constexpr NWDSCCODE NO_SUCH_CLASS = -604;
inline constexpr NWDSCCODE ENTRY_ALREADY_EXISTS = -606;
inline constexpr NWDSCCODE NOT_EFFECTIVE_CLASS = -607;
inline constexpr NWDSCCODE ILLEGAL_ATTRIBUTE = -608;
inline constexpr NWDSCCODE MISSING_MANDATORY = -609;
inline constexpr NWDSCCODE ILLEGAL_DS_NAME = -610;
inline constexpr NWDSCCODE ILLEGAL_CONTAINMENT = -611;
inline constexpr NWDSCCODE SYNTAX_VIOLATION = -613;
inline constexpr NWDSCCODE DUPLICATE_VALUE = -614;
inline constexpr NWDSCCODE OBJECT_CLASS_VIOLATION = -628;
inline constexpr NWDSCCODE ENTRY_IS_NOT_LEAF = -629;
inline constexpr NWDSCCODE NO_REFERRALS = -634;
inline constexpr NWDSCCODE INVALID_REQUEST = -641;
inline constexpr NWDSCCODE INVALID_ITERATION = -642;
inline constexpr NWDSCCODE INSUFFICIENT_BUFFER = -649;
inline constexpr NWDSCCODE FAILED_AUTHENTICATION = -669;
inline constexpr NWDSCCODE NO_ACCESS = -672;
inline constexpr NWDSCCODE INVALID_CONN_HANDLE = -676;

// The meaning of a known code, empty for any other.
constexpr const char* text(NWDSCCODE code) {
    switch (code) {
        case NOT_ENOUGH_MEMORY: return "not enough memory";
        case BAD_KEY: return "bad context key";
        case BAD_CONTEXT: return "bad context";
        case BUFFER_FULL: return "buffer full";
        case BUFFER_EMPTY: return "buffer empty";
        case BAD_VERB: return "buffer prepared for another request";
        case ATTR_TYPE_EXPECTED: return "a value needs an attribute name before it";
        case INVALID_OBJECT_NAME: return "invalid object name";
        case INVALID_HANDLE: return "invalid handle";
        case BUFFER_ZERO_LENGTH: return "buffer of no size";
        case INVALID_ATTR_SYNTAX: return "value of another syntax";
        case CONTEXT_CREATION: return "context cannot be created";
        case NULL_POINTER: return "null pointer";
        case NO_CONNECTION: return "no connection";
        case NOT_LOGGED_IN: return "not logged in to the directory";
        case NO_SUCH_SYNTAX: return "no such syntax";
        case INVALID_DS_NAME: return "invalid directory name";
        case ATTR_NAME_TOO_LONG: return "attribute name too long";
        case NO_SUCH_ENTRY: return "no such entry";
        case NO_SUCH_VALUE: return "no such value";
        case NO_SUCH_ATTRIBUTE: return "no such attribute";
        case NO_SUCH_CLASS: return "no such class";
        case ENTRY_ALREADY_EXISTS: return "entry already exists";
        case NOT_EFFECTIVE_CLASS: return "class cannot have objects";
        case MISSING_MANDATORY: return "a mandatory attribute is missing";
        case ILLEGAL_DS_NAME: return "illegal name";
        case ILLEGAL_CONTAINMENT: return "the container cannot hold this class";
        case SYNTAX_VIOLATION: return "syntax violation";
        case DUPLICATE_VALUE: return "duplicate value";
        case ILLEGAL_ATTRIBUTE: return "attribute not allowed by the object's class";
        case OBJECT_CLASS_VIOLATION: return "the name's type is not the class's naming attribute";
        case ENTRY_IS_NOT_LEAF: return "container is not empty";
        case NO_REFERRALS: return "no server holds the name";
        case INVALID_REQUEST: return "request out of order";
        case INVALID_ITERATION: return "invalid iteration handle";
        case INSUFFICIENT_BUFFER: return "buffer too small";
        case FAILED_AUTHENTICATION: return "failed authentication";
        case NO_ACCESS: return "no access";
        case INVALID_CONN_HANDLE: return "invalid connection handle";
        default: return "";
    }
}

}  // namespace ndserr
