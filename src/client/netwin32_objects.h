// NETWIN32, objects: searching a subtree with a filter built token by token, security equivalence, and the
// effective rights of one object over another.
#pragma once

// Lists, one X entry per function, the NETWIN32 object calls, each with its name, gate, return
// type, parameters and forwarding arguments. A search filter passes through one cursor:
// NWDSAllocFilter fills it, NWDSAddFilterToken adds a token to it, NWDSPutFilter writes it into a
// buffer and NWDSFreeFilter releases it. These four filter calls need no gate, so the filter can
// be built before anything touches the network. NWDSSearch takes that buffer as its filter and an
// in-out iteration handle for paging through results. Security equivalence changes are CHANGE, and
// effective rights are a READ.
#define KAVEL_NETWIN32_OBJECTS(X)                                                                                 \
    X(NWDSSearch, READ, NWDSCCODE,                                                                                \
      (NWDSContextHandle context, const char* baseObjectName, nint32 scope, nuint8 searchAliases, pBuf_T filter, \
       nuint32 infoType, nuint8 allAttrs, pBuf_T attrNames, nint32* iterationHandle, nint32 countObjectsToSearch,\
       nint32* countObjectsSearched, pBuf_T objectInfo),                                                          \
      (context, baseObjectName, scope, searchAliases, filter, infoType, allAttrs, attrNames, iterationHandle,    \
       countObjectsToSearch, countObjectsSearched, objectInfo))                                                   \
    X(NWDSAllocFilter, NONE, NWDSCCODE, (pFilter_Cursor_T * cur), (cur))                                          \
    X(NWDSAddFilterToken, NONE, NWDSCCODE, (pFilter_Cursor_T cur, nuint16 tok, const void* val, nuint32 syntax), \
      (cur, tok, val, syntax))                                                                                    \
    X(NWDSPutFilter, NONE, NWDSCCODE,                                                                             \
      (NWDSContextHandle context, pBuf_T buffer, pFilter_Cursor_T cur, NWDSFreeFilterValue freeVal),              \
      (context, buffer, cur, freeVal))                                                                            \
    X(NWDSFreeFilter, NONE, NWDSCCODE, (pFilter_Cursor_T cur, NWDSFreeFilterValue freeVal), (cur, freeVal))       \
    X(NWDSAddSecurityEquiv, CHANGE, NWDSCCODE,                                                                    \
      (NWDSContextHandle context, const char* equalFrom, const char* equalTo), (context, equalFrom, equalTo))      \
    X(NWDSRemSecurityEquiv, CHANGE, NWDSCCODE,                                                                    \
      (NWDSContextHandle context, const char* equalFrom, const char* equalTo), (context, equalFrom, equalTo))      \
    X(NWDSGetEffectiveRights, READ, NWDSCCODE,                                                                    \
      (NWDSContextHandle context, const char* subjectName, const char* objectName, const char* attrName,        \
       nuint32* privileges),                                                                                      \
      (context, subjectName, objectName, attrName, privileges))
