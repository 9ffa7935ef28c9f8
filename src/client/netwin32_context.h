// NETWIN32, contexts and buffers: creating and setting contexts, filling request buffers and walking result
// buffers, and the reads, listings and changes that use them. Contexts and buffers live in the client, so
// handling them needs no network.
#pragma once

// Each entry is expanded through the caller's X in table order. The context and buffer calls are
// all gated NONE, NWDSRead and NWDSList are READ, and the rest, NWDSOpenStream included, are
// CHANGE. NWDSCreateContext and NWDSDuplicateContext return the new handle itself, with a value
// below 1 meaning no context; every other entry returns an NWDSCCODE. NWDSInitBuf ties a buffer to
// a verb such as DSV_READ, and a buffer prepared for another verb answers BAD_VERB. Iteration
// handles begin and end at NO_MORE_ITERATIONS.
#define KAVEL_NETWIN32_CONTEXT(X)                                                                                 \
    X(NWDSCreateContext, NONE, NWDSContextHandle, (), ())                                                         \
    X(NWDSFreeContext, NONE, NWDSCCODE, (NWDSContextHandle context), (context))                                  \
    X(NWDSDuplicateContext, NONE, NWDSContextHandle, (NWDSContextHandle context), (context))                     \
    X(NWDSDuplicateContextHandle, NONE, NWDSCCODE, (NWDSContextHandle source, NWDSContextHandle * destination),  \
      (source, destination))                                                                                      \
    X(NWDSGetContext, NONE, NWDSCCODE, (NWDSContextHandle context, int key, void* value), (context, key, value))   \
    X(NWDSSetContext, NONE, NWDSCCODE, (NWDSContextHandle context, int key, const void* value),                    \
      (context, key, value))                                                                                      \
    X(NWDSAllocBuf, NONE, NWDSCCODE, (nuint32 size, pBuf_T * buffer), (size, buffer))                              \
    X(NWDSInitBuf, NONE, NWDSCCODE, (NWDSContextHandle context, nuint32 operation, pBuf_T buffer),                 \
      (context, operation, buffer))                                                                               \
    X(NWDSFreeBuf, NONE, NWDSCCODE, (pBuf_T buffer), (buffer))                                                     \
    X(NWDSPutAttrName, NONE, NWDSCCODE, (NWDSContextHandle context, pBuf_T buffer, const char* attrName),          \
      (context, buffer, attrName))                                                                                \
    X(NWDSPutAttrVal, NONE, NWDSCCODE,                                                                            \
      (NWDSContextHandle context, pBuf_T buffer, nuint32 syntaxID, const void* attrVal),                          \
      (context, buffer, syntaxID, attrVal))                                                                       \
    X(NWDSPutChange, NONE, NWDSCCODE,                                                                             \
      (NWDSContextHandle context, pBuf_T buffer, nuint32 changeType, const char* attrName),                       \
      (context, buffer, changeType, attrName))                                                                    \
    X(NWDSGetAttrCount, NONE, NWDSCCODE, (NWDSContextHandle context, pBuf_T buffer, nuint32 * attrCount),          \
      (context, buffer, attrCount))                                                                               \
    X(NWDSGetAttrName, NONE, NWDSCCODE,                                                                           \
      (NWDSContextHandle context, pBuf_T buffer, char* attrName, nuint32* attrValCount, nuint32* syntaxID),       \
      (context, buffer, attrName, attrValCount, syntaxID))                                                        \
    X(NWDSComputeAttrValSize, NONE, NWDSCCODE,                                                                    \
      (NWDSContextHandle context, pBuf_T buffer, nuint32 syntaxID, nuint32 * attrValSize),                        \
      (context, buffer, syntaxID, attrValSize))                                                                   \
    X(NWDSGetAttrVal, NONE, NWDSCCODE, (NWDSContextHandle context, pBuf_T buffer, nuint32 syntaxID, void* attrVal),\
      (context, buffer, syntaxID, attrVal))                                                                       \
    X(NWDSGetObjectCount, NONE, NWDSCCODE, (NWDSContextHandle context, pBuf_T buffer, nuint32 * objectCount),      \
      (context, buffer, objectCount))                                                                             \
    X(NWDSGetObjectName, NONE, NWDSCCODE,                                                                         \
      (NWDSContextHandle context, pBuf_T buffer, char* objectName, nuint32* attrCount, void* objectInfo),         \
      (context, buffer, objectName, attrCount, objectInfo))                                                       \
    X(NWDSRead, READ, NWDSCCODE,                                                                                  \
      (NWDSContextHandle context, const char* objectName, nuint32 infoType, nuint8 allAttrs, pBuf_T attrNames,   \
       nint32* iterationHandle, pBuf_T objectInfo),                                                               \
      (context, objectName, infoType, allAttrs, attrNames, iterationHandle, objectInfo))                          \
    X(NWDSList, READ, NWDSCCODE,                                                                                  \
      (NWDSContextHandle context, const char* objectName, nint32* iterationHandle, pBuf_T subordinates),         \
      (context, objectName, iterationHandle, subordinates))                                                       \
    X(NWDSModifyObject, CHANGE, NWDSCCODE,                                                                        \
      (NWDSContextHandle context, const char* objectName, nint32* iterationHandle, nuint8 more, pBuf_T changes), \
      (context, objectName, iterationHandle, more, changes))                                                      \
    X(NWDSAddObject, CHANGE, NWDSCCODE,                                                                           \
      (NWDSContextHandle context, const char* objectName, nint32* iterationHandle, nuint8 more,                  \
       pBuf_T objectInfo),                                                                                        \
      (context, objectName, iterationHandle, more, objectInfo))                                                   \
    X(NWDSRemoveObject, CHANGE, NWDSCCODE, (NWDSContextHandle context, const char* objectName),                    \
      (context, objectName))                                                                                      \
    X(NWDSGenerateObjectKeyPair, CHANGE, NWDSCCODE,                                                               \
      (NWDSContextHandle context, const char* objectName, const char* objectPassword, nuint32 optionsFlag),       \
      (context, objectName, objectPassword, optionsFlag))                                                         \
    X(NWDSOpenStream, CHANGE, NWDSCCODE,                                                                          \
      (NWDSContextHandle context, const char* objectName, const char* attrName, nuint32 flags,                   \
       NWFILE_HANDLE* fileHandle),                                                                                \
      (context, objectName, attrName, flags, fileHandle))
