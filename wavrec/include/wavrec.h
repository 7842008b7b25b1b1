/* Wavrec: record files holding named signal streams and annotation streams.
 *   WavrecRecord, WavrecSignalStream, WavrecAnnotationStream, WavrecAnnotation,
 *   WavrecDirectory           opaque handles (each made by an open or create call and freed
 *                             by the matching close call)
 *   WAVREC_READ/WRITE/CREATE  flag bits of every open call
 *   WAVREC_ERROR_...          the codes of the process-wide last error
 *   WAVREC_Record...          record open, close and repair
 *   WAVREC_Directory...       walk over a record's streams
 *   WAVREC_SignalStream...    signal streams: samples, their coding, time and unit conversions
 *   WAVREC_Annotation...      annotation objects and their code table
 *   WAVREC_AnnotationStream...  annotation streams and profile entries (key=value texts)
 *   WAVREC_GetLastError...    the last error and its message
 *
 * All file I/O goes through zeliolib's stream calls, so a record path may lie on a disk or on a
 * recorder's own drive. Handles are closed in the reverse order of opening: annotation
 * streams, their signal stream, the record. A record and its streams belong to one thread at
 * a time; the last error is one value for the whole process.
 */
#ifndef WAVREC_H
#define WAVREC_H

#include <stdint.h>

#if defined(__GNUC__)
#define WAVREC_API __attribute__((visibility("default")))
#else
#define WAVREC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WavrecRecord WavrecRecord;
typedef struct WavrecSignalStream WavrecSignalStream;
typedef struct WavrecAnnotationStream WavrecAnnotationStream;
typedef struct WavrecAnnotation WavrecAnnotation;
typedef struct WavrecDirectory WavrecDirectory;

/* Flag bits of every open call. */
#define WAVREC_READ 1
#define WAVREC_WRITE 2
#define WAVREC_CREATE 4

/* Codes of the last error (WAVREC_GetLastErrorString gives their messages). */
#define WAVREC_ERROR_NONE 0
#define WAVREC_ERROR_OPEN 1
#define WAVREC_ERROR_REPAIR 2
#define WAVREC_ERROR_NOT_A_RECORD 3
#define WAVREC_ERROR_INDEX 4
#define WAVREC_ERROR_TEMPORARY_FILE 5
#define WAVREC_ERROR_VERSION 6
#define WAVREC_ERROR_CANCELLED 7

/* ---- Records ---- */

/* Opens a record: read alone, or write with create (a new, empty record; with read as well the
 * file is opened "w+b"). Write without create, create without write, and neither read nor
 * write give NULL at once with the last error unchanged. Any other failure gives NULL and sets
 * the last error (1, 3, 4, 5 or 6); success sets it to 0. */
WAVREC_API WavrecRecord* WAVREC_RecordOpen(const char* path, uint8_t flags);

/* Completes a written record (end block, block index, stream table, trailer), closes its files
 * and frees the handle. Returns 0, or -1 when a read or write of the record failed at any time
 * (the record is then not complete and must not be taken as written). NULL is allowed. */
WAVREC_API int WAVREC_RecordClose(WavrecRecord* record);

/* Progress of a repair: (user value, percent 0..100); a nonzero answer cancels. */
typedef char (*WavrecRepairProgress)(int user, int percent);

/* Rebuilds the index of a record whose writer stopped before close. Returns 0 when rebuilt,
 * 1 the file can't be opened, 3 not a record, 6 format version too high, 2 the record can't be
 * repaired, 7 cancelled by the callback (the file is then unchanged). progress may be NULL. */
WAVREC_API int WAVREC_RecordRepair(const char* path, WavrecRepairProgress progress, int user);

/* 1 when a repair may help a record whose open failed with this code, else 0. */
WAVREC_API int WAVREC_RecordIsPotentiallyRepairable(int code);

/* The number of signal streams (for a record being written: the count so far). */
WAVREC_API uint32_t WAVREC_RecordGetNumberOfSignalStreams(WavrecRecord* record);

/* ---- Directory walk over a record opened for reading ---- */

WAVREC_API WavrecDirectory* WAVREC_DirectoryOpen(WavrecRecord* record);
WAVREC_API void WAVREC_DirectoryClose(WavrecDirectory* directory);
/* Moves to the next stream under the current parent (1), or climbs one level (0). */
WAVREC_API int WAVREC_DirectoryNext(WavrecDirectory* directory);
/* Descends into the streams under the current entry (1), or stays (0). */
WAVREC_API int WAVREC_DirectoryRight(WavrecDirectory* directory);
/* The current entry's name, or NULL when there is no current entry. */
WAVREC_API const char* WAVREC_DirectoryGetName(WavrecDirectory* directory);
/* 1 signal stream, 2 annotation stream, 0 no current entry. */
WAVREC_API int WAVREC_DirectoryGetFlags(WavrecDirectory* directory);

/* ---- Signal streams ---- */

/* Creates a signal stream in a record opened for writing (flags write and create): rate x 65,536
 * (16.16 fixed point), 8 to 16 bits a sample, coding method 0 (lossless; the only method
 * written), maximum error, maximum bytes and maximum samples (used for the byte budget of each
 * block and noted in its "Info" stream). Write without create, read with create but without
 * write, read with write, a rate of 0, another method or resolution, or a NULL record give
 * NULL. With flag read alone it opens an existing stream, as WAVREC_SignalStreamOpen. */
WAVREC_API WavrecSignalStream* WAVREC_SignalStreamCreate(WavrecRecord* record, const char* name,
                                                         uint32_t rate_x65536, uint8_t resolution, uint8_t channels,
                                                         uint32_t method, uint32_t max_error, uint32_t max_bytes,
                                                         uint32_t max_samples, uint8_t flags);
/* Opens the signal stream name (case-insensitive) of a record opened for reading, its settings
 * taken from the file. NULL when it does not exist or its settings can't be read (a rate of 0,
 * more than 16 bits, a coding method other than 0 or 1). */
WAVREC_API WavrecSignalStream* WAVREC_SignalStreamOpen(WavrecRecord* record, const char* name, uint8_t flags);
/* A written stream: codes the pending frames, appends the close block and its coding errors,
 * and closes its "Info" stream. Returns 0, or -1 when a write of the stream failed. */
WAVREC_API int WAVREC_SignalStreamClose(WavrecSignalStream* stream);

/* whence 1 from the start, 2 back from the length, 3 relative. 0 done (also for any other
 * whence, which does not move), 1 target below 0 or above the length, or stream not read. */
WAVREC_API int WAVREC_SignalStreamSeek(WavrecSignalStream* stream, int sample, int whence);
WAVREC_API uint32_t WAVREC_SignalStreamTell(WavrecSignalStream* stream);
/* Reads frames from the position into buffer, channel-major: channel c's frames at
 * buffer[c * frames ...]; the buffer (channels x frames samples) is cleared first. Returns the
 * frames delivered: fewer at the end of the stream, 0 on a stream not read or a block that
 * can't be read or decoded. */
WAVREC_API int WAVREC_SignalStreamRead(WavrecSignalStream* stream, short* buffer, int frames);
/* Appends frames given channel-major in the same way; every 4,096 frames make a data block.
 * Returns the frames taken (frames, or fewer when a block write failed; 0 on a stream not
 * written). A sample outside 0 .. 2^bits - 1 (below 16 bits) is stored at the nearest end of
 * that range and counts as a coding error. */
WAVREC_API int WAVREC_SignalStreamWrite(WavrecSignalStream* stream, const short* samples, int frames);
/* Codes the pending frames as one data block. 0, or -1 on a stream not written or a failure. */
WAVREC_API int WAVREC_SignalStreamFlush(WavrecSignalStream* stream);

WAVREC_API uint32_t WAVREC_SignalStreamLength(WavrecSignalStream* stream);
WAVREC_API uint16_t WAVREC_SignalStreamGetNumberOfAnnotationStreams(WavrecSignalStream* stream);
WAVREC_API uint32_t WAVREC_SignalStreamGetSampleRateX65536(WavrecSignalStream* stream);
WAVREC_API uint8_t WAVREC_SignalStreamGetResolution(WavrecSignalStream* stream);
WAVREC_API uint8_t WAVREC_SignalStreamGetNumberOfChannels(WavrecSignalStream* stream);
/* The creation times of a stream read ("SignalCreationTimeUTC", "SignalCreationTimeLocal"). */
WAVREC_API uint32_t WAVREC_SignalStreamGetStartTimeUTC(WavrecSignalStream* stream);
WAVREC_API uint32_t WAVREC_SignalStreamGetStartTimeLocal(WavrecSignalStream* stream);
/* Channel 1..n: that channel's largest coding error (0xFFFFFFFF when not known); 0: the largest
 * of all channels. */
WAVREC_API uint32_t WAVREC_SignalStreamGetMaxObservedError(WavrecSignalStream* stream, uint8_t channel);

/* Truncated conversions at the stream's rate; a result beyond 32 bits gives 0xFFFFFFFF. */
WAVREC_API uint32_t WAVREC_SignalStreamSamplesTomS(WavrecSignalStream* stream, uint32_t samples);
WAVREC_API uint32_t WAVREC_SignalStreammSToSamples(WavrecSignalStream* stream, uint32_t ms);
/* MIT time texts: "[hh:mm:ss]" or "[hh:mm:ss dd/mm/yyyy]" (a time of day counted from the
 * creation time local), "e" the last frame, "sN" frame N, "s", "m:s" or "h:m:s" (decimal,
 * fractions allowed) from the start. 0xFFFFFFFF for anything else, for "c", "i" and "o", and
 * for a time before the start. */
WAVREC_API uint32_t WAVREC_SignalStreamMITTimeToSampleNumber(WavrecSignalStream* stream, const char* text);
/* "mm/dd/yyyy hh:mm:ss.mmm", the creation time local plus the sample's time, in at most size
 * bytes (NUL included). Returns 0. */
WAVREC_API int WAVREC_SignalStreamSampleToTOD(WavrecSignalStream* stream, uint32_t sample, char* out, uint8_t size);
/* Units through "MinEqualsPhys" (value of ADU 0) and "MaxEqualsPhys" (value of ADU 2^bits - 1)
 * of the stream's "Info"; without them (and on a stream being written) every value is 0. */
WAVREC_API double WAVREC_SignalStreamADUToPhys(WavrecSignalStream* stream, double adu);
WAVREC_API double WAVREC_SignalStreamPhysToADU(WavrecSignalStream* stream, double value);

/* ---- Last error ---- */

WAVREC_API int WAVREC_GetLastError(void);
WAVREC_API const char* WAVREC_GetLastErrorString(void);
WAVREC_API void WAVREC_ClearError(void);

/* ---- Annotations ---- */

/* A new annotation with its own copy of the aux bytes (none when aux is NULL or the length
 * is 0); NULL without memory. Channel 0 means all channels. */
WAVREC_API WavrecAnnotation* WAVREC_AnnotationCreate(uint32_t sample, uint8_t type, uint8_t channel,
                                                     uint8_t subtype, uint8_t num, uint16_t aux_length,
                                                     const void* aux);
WAVREC_API void WAVREC_AnnotationClose(WavrecAnnotation* annotation);
WAVREC_API uint32_t WAVREC_AnnotationGetSample(WavrecAnnotation* annotation);
WAVREC_API uint16_t WAVREC_AnnotationGetType(WavrecAnnotation* annotation);
WAVREC_API char WAVREC_AnnotationGetMITType(WavrecAnnotation* annotation);
WAVREC_API uint16_t WAVREC_AnnotationGetAuxLength(WavrecAnnotation* annotation);
WAVREC_API const void* WAVREC_AnnotationGetAux(WavrecAnnotation* annotation);
/* Texts of the annotation's code; a code above 55 gives code 0's texts. */
WAVREC_API const char* WAVREC_AnnotationGetMnemonic(WavrecAnnotation* annotation);
WAVREC_API const char* WAVREC_AnnotationGetDescription(WavrecAnnotation* annotation);
WAVREC_API int WAVREC_AnnotationIsQRS(WavrecAnnotation* annotation);
/* 1 when the annotation's channel equals channel or either of them is 0. */
WAVREC_API int WAVREC_AnnotationIsChannel(WavrecAnnotation* annotation, int channel);

/* ---- Annotation streams ---- */

/* Opens the annotation stream name under a signal stream: with write a new stream (for "Info",
 * the signal stream's own one when it has it), with read an existing one of a record opened
 * for reading. Read and write together, neither of them, or a stream to read that does not
 * exist give NULL. */
WAVREC_API WavrecAnnotationStream* WAVREC_AnnotationStreamOpen(WavrecSignalStream* signal,
                                                               const char* name, uint8_t flags);
/* Returns 0, or -1 when a write of the stream's blocks failed. */
WAVREC_API int WAVREC_AnnotationStreamClose(WavrecAnnotationStream* stream);
/* The next annotation (the caller closes it), or NULL at the end or on a stream not read. */
WAVREC_API WavrecAnnotation* WAVREC_AnnotationStreamRead(WavrecAnnotationStream* stream);
/* whence 1 from the start, 2 back from the length, 3 relative. 0 done (also for any other
 * whence, which does not move), 1 target out of range or stream not read. */
WAVREC_API int WAVREC_AnnotationStreamSeek(WavrecAnnotationStream* stream, int index, int whence);
WAVREC_API uint32_t WAVREC_AnnotationStreamTell(WavrecAnnotationStream* stream);
WAVREC_API uint32_t WAVREC_AnnotationStreamLength(WavrecAnnotationStream* stream);
/* Writes the block being filled. 0, or -1 when the write failed. */
WAVREC_API int WAVREC_AnnotationStreamFlush(WavrecAnnotationStream* stream);

/* The appends return 0, or -1 when the annotation was refused: stream not written, stored
 * form longer than a 4,096-byte block, or a failed write. */
WAVREC_API int WAVREC_AnnotationStreamWrite(WavrecAnnotationStream* stream, uint32_t sample, uint8_t type,
                                            uint8_t channel, const char* text);
WAVREC_API int WAVREC_AnnotationStreamWriteEx(WavrecAnnotationStream* stream, uint32_t sample, uint8_t type,
                                              uint8_t channel, uint16_t aux_length, const void* aux);
/* aux in MIT form: its first byte is the length of the bytes behind it. */
WAVREC_API int WAVREC_AnnotationStreamWriteMIT(WavrecAnnotationStream* stream, uint32_t sample, uint8_t type,
                                               uint8_t subtype, uint8_t channel, uint8_t num, const char* aux);

/* Profile entries: annotations of code 53 whose aux is "key=value". ReadProfileString copies the
 * value of the first entry of exactly this key on a matching channel (else the default) into
 * out, always NUL-terminated within size, and returns the bytes placed there, NUL included (the
 * full length, NUL included, when out is NULL or size 0); 0 when nothing is found and there is
 * no default, or the stream is not read. The stream's position is kept. */
WAVREC_API uint16_t WAVREC_AnnotationStreamReadProfileString(WavrecAnnotationStream* stream, const char* key,
                                                             const char* default_text, int channel, char* out,
                                                             uint16_t size);
WAVREC_API uint32_t WAVREC_AnnotationStreamReadProfileU32(WavrecAnnotationStream* stream, const char* key,
                                                          uint32_t default_value, int channel);
WAVREC_API double WAVREC_AnnotationStreamReadProfileDouble(WavrecAnnotationStream* stream, const char* key,
                                                           double default_value, int channel);
/* Return strlen(key) + strlen(value) + 2, or 0 when the entry was refused. */
WAVREC_API uint16_t WAVREC_AnnotationStreamWriteProfileString(WavrecAnnotationStream* stream, const char* key,
                                                              const char* value, int channel);
WAVREC_API uint16_t WAVREC_AnnotationStreamWriteProfileU32(WavrecAnnotationStream* stream, const char* key,
                                                           uint32_t value, int channel);

/* The code table: the first code 0..55 with exactly this mnemonic (else 0), and the mnemonic of
 * a code (code 0's above 55). The stream argument is not used and may be NULL. */
WAVREC_API uint16_t WAVREC_AnnotationStreamMnemonicToType(WavrecAnnotationStream* stream, const char* mnemonic);
WAVREC_API const char* WAVREC_AnnotationStreamTypeToMnemonic(WavrecAnnotationStream* stream, uint16_t code);

#ifdef __cplusplus
}
#endif

#endif /* WAVREC_H */
