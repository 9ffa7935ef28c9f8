// CALWIN32, bindery writing and trustees: objects and properties created, changed and deleted, passwords,
// security, set membership, the caller's access level, account balances, and trustee assignments with the
// rights they give. Same line format as calwin32.h.
#pragma once

// Joined into the library's table after the files area by KAVEL_CALWIN32_FUNCTIONS. Argument order
// is not uniform: NWGetAccountStatus takes the type before the name, and NWRenameObject takes it
// after both names, so a wrapper must follow each line rather than a pattern. Rights masks are 8
// bits for NWAddTrusteeToDirectory but 16 for NWAddTrustee. The scan calls carry their position in
// iterHandle, started with SCAN_PROPERTY_START (32-bit) or, per volume, TRUSTEE_SCAN_START
// (16-bit). The holds pointer is untyped; its record is sized by ACCOUNT_HOLDS_SIZE, 16 entries of
// 8 bytes.
#define KAVEL_CALWIN32_BINDERY(X)                                                                                  \
    X(NWCreateObject, CHANGE, NWCCODE,                                                                                 \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, nuint8 objectFlags, nuint8 objectSecurity), \
      (conn, objectName, objectType, objectFlags, objectSecurity))                                                     \
    X(NWDeleteObject, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType),            \
      (conn, objectName, objectType))                                                                                  \
    X(NWRenameObject, CHANGE, NWCCODE,                                                                                 \
      (NWCONN_HANDLE conn, const char* oldName, const char* newName, NWOBJ_TYPE objectType),                           \
      (conn, oldName, newName, objectType))                                                                            \
    X(NWChangeObjectPassword, CHANGE, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* oldPassword,                     \
       const char* newPassword),                                                                                       \
      (conn, objectName, objectType, oldPassword, newPassword))                                                        \
    X(NWChangeObjectSecurity, CHANGE, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, nuint8 newSecurity),                         \
      (conn, objectName, objectType, newSecurity))                                                                     \
    X(NWCreateProperty, CHANGE, NWCCODE,                                                                               \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                    \
       nuint8 propertyFlags, nuint8 propertySecurity),                                                                 \
      (conn, objectName, objectType, propertyName, propertyFlags, propertySecurity))                                   \
    X(NWDeleteProperty, CHANGE, NWCCODE,                                                                               \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName),                   \
      (conn, objectName, objectType, propertyName))                                                                    \
    X(NWChangePropertySecurity, CHANGE, NWCCODE,                                                                       \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                    \
       nuint8 newSecurity),                                                                                            \
      (conn, objectName, objectType, propertyName, newSecurity))                                                       \
    X(NWScanProperty, READ, NWCCODE,                                                                                   \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* searchPropertyName,              \
       nuint32* iterHandle, char* propertyName, nuint8* propertyFlags, nuint8* propertySecurity,                       \
       nuint8* valueAvailable, nuint8* moreFlag),                                                                      \
      (conn, objectName, objectType, searchPropertyName, iterHandle, propertyName, propertyFlags, propertySecurity,    \
       valueAvailable, moreFlag))                                                                                      \
    X(NWWritePropertyValue, CHANGE, NWCCODE,                                                                           \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                    \
       nuint8 segmentNumber, const nuint8* segmentData, nuint8 moreSegments),                                          \
      (conn, objectName, objectType, propertyName, segmentNumber, segmentData, moreSegments))                          \
    X(NWAddObjectToSet, CHANGE, NWCCODE,                                                                               \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                    \
       const char* memberName, NWOBJ_TYPE memberType),                                                                 \
      (conn, objectName, objectType, propertyName, memberName, memberType))                                            \
    X(NWDeleteObjectFromSet, CHANGE, NWCCODE,                                                                          \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                    \
       const char* memberName, NWOBJ_TYPE memberType),                                                                 \
      (conn, objectName, objectType, propertyName, memberName, memberType))                                            \
    X(NWGetBinderyAccessLevel, READ, NWCCODE, (NWCONN_HANDLE conn, nuint8 * accessLevel, NWOBJ_ID * objectID),         \
      (conn, accessLevel, objectID))                                                                                   \
    X(NWGetAccountStatus, READ, NWCCODE,                                                                               \
      (NWCONN_HANDLE conn, NWOBJ_TYPE objectType, const char* objectName, std::int32_t* balance,                       \
       std::int32_t* limit, void* holds),                                                                              \
      (conn, objectType, objectName, balance, limit, holds))                                                           \
    X(NWScanObjectTrusteePaths, READ, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, NWOBJ_ID objectID, nuint16 volNumber, nuint16* iterHandle, nuint8* accessRights,            \
       char* dirPath),                                                                                                 \
      (conn, objectID, volNumber, iterHandle, accessRights, dirPath))                                                  \
    X(NWGetEffectiveRights, READ, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint16* effectiveRights),                        \
      (conn, dirHandle, path, effectiveRights))                                                                        \
    X(NWGetObjectEffectiveRights, READ, NWCCODE,                                                                       \
      (NWCONN_HANDLE conn, NWOBJ_ID objectID, NWDIR_HANDLE dirHandle, const char* path, nuint16* effectiveRights),      \
      (conn, objectID, dirHandle, path, effectiveRights))                                                              \
    X(NWAddTrusteeToDirectory, CHANGE, NWCCODE,                                                                        \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, NWOBJ_ID trusteeID, nuint8 rightsMask),           \
      (conn, dirHandle, path, trusteeID, rightsMask))                                                                  \
    X(NWDeleteTrusteeFromDirectory, CHANGE, NWCCODE,                                                                   \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, NWOBJ_ID objectID),                               \
      (conn, dirHandle, path, objectID))                                                                               \
    X(NWAddTrustee, CHANGE, NWCCODE,                                                                                   \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, NWOBJ_ID objectID, nuint16 rightsMask),           \
      (conn, dirHandle, path, objectID, rightsMask))
