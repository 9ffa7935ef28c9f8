// CALWIN32: queue jobs, queue files, printer capture and the banner name.
// Lines as in calwin32.h: X(name, gate, return type, parameters, argument names).
#pragma once

// Lists the queue and capture calls as an X-macro, one entry per function, each returning NWCCODE
// and gated READ or CHANGE. Queue calls name the queue by its object ID and a job by its number.
// NWCreateQueueFile2 writes a file handle that NWCloseFileAndStartQueueJob2 takes together with
// the job number. NWGetCaptureFlags, NWEndCapture and NWGetCaptureStatus take only a device
// number. NWSetCaptureFlags and NWStartQueueCapture also need a connection. The banner-name and
// printer-count calls take no connection at all.
#define KAVEL_CALWIN32_QUEUES(X)                                                                                  \
    X(NWGetQueueJobList2, READ, NWCCODE,                                                                               \
      (NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 queueStartPos, void* reply),                                      \
      (conn, queueID, queueStartPos, reply))                                                                           \
    X(NWReadQueueJobEntry2, READ, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, void* job), (conn, queueID, jobNumber, job))           \
    X(NWChangeQueueJobEntry2, CHANGE, NWCCODE, (NWCONN_HANDLE conn, NWOBJ_ID queueID, const void* job),                \
      (conn, queueID, job))                                                                                            \
    X(NWChangeQueueJobPosition2, CHANGE, NWCCODE,                                                                      \
      (NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, nuint32 newPosition),                                  \
      (conn, queueID, jobNumber, newPosition))                                                                         \
    X(NWRemoveJobFromQueue2, CHANGE, NWCCODE, (NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber),               \
      (conn, queueID, jobNumber))                                                                                      \
    X(NWGetQueueJobFileSize2, READ, NWCCODE,                                                                           \
      (NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, nuint32* fileSize),                                    \
      (conn, queueID, jobNumber, fileSize))                                                                            \
    X(NWCreateQueueFile2, CHANGE, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, NWOBJ_ID queueID, void* job, NWFILE_HANDLE* fileHandle), (conn, queueID, job, fileHandle))  \
    X(NWCloseFileAndStartQueueJob2, CHANGE, NWCCODE,                                                                   \
      (NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, NWFILE_HANDLE fileHandle),                             \
      (conn, queueID, jobNumber, fileHandle))                                                                          \
    X(NWGetCaptureFlags, READ, NWCCODE, (nuint8 device, void* flagsRW, void* flagsRO), (device, flagsRW, flagsRO))     \
    X(NWSetCaptureFlags, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint8 device, const void* flagsRW),                    \
      (conn, device, flagsRW))                                                                                         \
    X(NWStartQueueCapture, CHANGE, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, nuint8 device, NWOBJ_ID queueID, const char* queueName), (conn, device, queueID, queueName)) \
    X(NWEndCapture, CHANGE, NWCCODE, (nuint8 device), (device))                                                        \
    X(NWGetCaptureStatus, READ, NWCCODE, (nuint8 device), (device))                                                    \
    X(NWSetBannerUserName, CHANGE, NWCCODE, (const char* userName), (userName))                                        \
    X(NWGetBannerUserName, READ, NWCCODE, (char* userName), (userName))                                                \
    X(NWGetMaxPrinters, READ, NWCCODE, (nuint16 * numPrinters), (numPrinters))
