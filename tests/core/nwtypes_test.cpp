/*
 * Checks that every object kind maps to its bindery type code and back, that each list kind gives
 * the type code its scan uses, and that unknown codes and out-of-range enumerators map to nothing.
 * Each table pairs an enumerator with the code expected for it, and the tests walk the table.
 * Several tests also pin enumerator ordinals, so reordering or inserting an enumerator fails here
 * rather than in code that stores or passes the raw numbers.
 */
#include <gtest/gtest.h>

#include <kavel/core/nwtypes.h>

namespace {

// One kind with the code it must map to; 0 means the kind has no code.
struct KindCode {
    TNWObjType kind;
    std::uint16_t code;
};

// Every kind and its bindery code; the kinds without a code map to 0.
const KindCode kKinds[] = {
    {nwObjTypeNone, 0},
    {nwObjTypeUser, 0x0100},
    {nwObjTypeGroup, 0x0200},
    {nwObjTypePrintQ, 0x0300},
    {nwObjTypeFileServer, 0x0400},
    {nwObjTypeJobServer, 0x0500},
    {nwObjTypeGateway, 0x0600},
    {nwObjTypePrintServer, 0x0700},
    {nwObjTypeArchiveQueue, 0x0800},
    {nwObjTypeArchiveServer, 0x0900},
    {nwObjTypeJobQueue, 0x0A00},
    {nwObjTypeAdministration, 0x0B00},
    {nwObjTypeNASSNAServer, 0x2100},
    {nwObjTypeRemoteBridge, 0x2600},
    {nwObjTypeTCPIPGateway, 0x2700},
    {nwObjTypeNDSTree, 0},
    {nwObjTypeConnectedServer, 0},
};

// Only non-zero codes are mapped back, since several kinds share 0 and 0 cannot name one kind. The
// streamed ordinal or code labels a failure.
TEST(ObjTypeCodes, mapEveryKindAndBack) {
    for (const KindCode& k : kKinds) {
        EXPECT_EQ(nwtypes::objTypeCode(k.kind), k.code) << int(k.kind);
        if (k.code != 0) {
            EXPECT_EQ(nwtypes::objTypeFromCode(k.code), k.kind) << std::hex << k.code;
        }
    }
    // Ordinals are streamed with forms, so the last one must stay where it is.
    EXPECT_EQ(int(nwObjTypeConnectedServer), 16);
}

// objTypeFromCode returns an optional. The codes tried include 0 and neighbours of codes in use,
// such as 0x0101 and 0x2200. An enumerator value of 200, past the last kind, gets code 0.
TEST(ObjTypeCodes, unknownCodesAndKindsMapToNothing) {
    for (std::uint16_t code : {0x0000, 0x0001, 0x0C00, 0x2000, 0x2200, 0x2800, 0x0101, 0xFFFF})
        EXPECT_FALSE(nwtypes::objTypeFromCode(code).has_value()) << std::hex << code;
    EXPECT_EQ(nwtypes::objTypeCode(static_cast<TNWObjType>(200)), 0);
}

struct ListCode {
    TNWObjListType list;
    std::uint16_t code;
};

// Lists that scan no single bindery type, such as the user list and NDS lists, map to 0.
const ListCode kLists[] = {
    {nwlNone, 0},
    {nwlUserList, 0},
    {nwlUser, 0x0100},
    {nwlGroup, 0x0200},
    {nwlPrintQ, 0x0300},
    {nwlConnectedFileServer, 0},
    {nwlFileServer, 0x0400},
    {nwlPrintServer, 0x0700},
    {nwlArchiveServer, 0x0900},
    {nwlJobQueue, 0x0500},  // the job server code: job queues are listed by it
    {nwlAdministration, 0x0B00},
    {nwlNASSNAServer, 0x2100},
    {nwlRemoteBridge, 0x2600},
    {nwlTCPIPGateway, 0x2700},
    {nwlNDSTree, 0},
    {nwlNDSObjList, 0},
};

TEST(ListTypeCodes, giveTheCodeEachListScans) {
    for (const ListCode& l : kLists) EXPECT_EQ(nwtypes::listTypeCode(l.list), l.code) << int(l.list);
    // An out-of-range list value of 99 maps to 0, and the last list's ordinal is pinned at 15.
    EXPECT_EQ(nwtypes::listTypeCode(static_cast<TNWObjListType>(99)), 0);
    EXPECT_EQ(int(nwlNDSObjList), 15);
}

// These enumerators are handed to client functions as raw numbers, so their values are fixed here.
TEST(ModeEnumerations, passTheClientsNumbers) {
    EXPECT_EQ(int(nwErrDOS), 2);
    EXPECT_EQ(int(nwBroadcastOff), 2);
    EXPECT_EQ(int(nwBroadcastStored), 3);
    EXPECT_EQ(int(SYN_INTERVAL), 27);
    EXPECT_EQ(int(SYNTAX_COUNT), 28);
}

}  // namespace
