// The archive database's table records and the per-table InsertRec / SelectRec family.
// Every record begins with DB_KEY_HEAD, the examination it belongs to; each table's
// description file names its columns, in the order of the values of an insert and of the
// columns of a SELECT *.
//   DB_KEY_HEAD, HIDDEN_REC_TYPE, XFILE_REC_TYPE, TAB_REC_TYPE, TAB_CODE_REC_TYPE,
//   EVENT_REC_TYPE, TREND_REC_TYPE, RRBUFF_REC_TYPE, RR_MIN_REC_TYPE, MIN_RR_REC_TYPE, CODE_REC_TYPE
//   InsertRec (one per record type)   0, or the server's error number (1062: already stored)
//   SelectRec (HIDDEN, XFILE)         rows of a query into a new array of records
//   FreeRecArray                      frees such an array and the blob bytes of its records
#pragma once

#include <cstdint>

#include <mysql.h>

#include "holdrix/patients/db_text.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/patients/table_desc.h"

// Returned, with a journal line, when a statement cannot be built: the description is
// missing or empty, or one of its columns does not fit the record's field.
constexpr int kDbStatementNotBuilt = 1065;

struct DB_KEY_HEAD {
    DATE_TIME_REC DB_UPD;
    std::uint32_t DB_P_CODE;  // the admission table's patient code, unsigned
    DATE_TIME_REC DB_T_CODE;
    std::int32_t DB_S_CODE;
};

struct HIDDEN_REC_TYPE {
    DB_KEY_HEAD key;
    char DB_ID_NAME2[41];
    char DB_ID_ADDR2[61];
    char DB_ID_PHONE2[21];
    char DB_ID_PLACE_OFB[21];
    DATE_TIME_REC DB_ID_DATE_OFB;
    DB_BLOB_TYPE DB_IH_TAB;
};

struct XFILE_REC_TYPE {
    DB_KEY_HEAD key;
    std::int32_t DB_X_SEEK;
    std::int32_t DB_X_LENGTH;
    char DB_X_FNAME[201];
    DATE_TIME_REC DB_X_FDATE;
    std::int32_t DB_X_FLENGTH;
    DB_BLOB_TYPE DB_X_FILE;
};

struct TAB_REC_TYPE {
    DB_KEY_HEAD key;
    DATE_TIME_REC DB_YOFB;
    char DB_SEX;
    double DB_WEIGHT;
    double DB_HEIGHT;
    char DB_RACE[14];
    char DB_COLL_ID[14];
    char DB_S_COND[14];
    char DB_GROUP[14];
    DATE_TIME_REC DB_DEATH_DATE;
    char DB_DEATH_CAUSE[14];
    char DB_VEF[14];
    char DB_PM_TYPE[14];
    double DB_BLPRESS_D;
    double DB_BLPRESS_S;
    char DB_ELPOS[14];
};

struct TAB_CODE_REC_TYPE {
    DB_KEY_HEAD key;
    char DB_FLD_TYPE[5];
    char DB_CODE_TYPE[5];
    char DB_CODE[14];
    DATE_TIME_REC DB_DAT;
};

// DB_TYPE holds five characters: the diary slots "MED1" to "MED10" must stay apart.
struct EVENT_REC_TYPE {
    DB_KEY_HEAD key;
    char DB_TYPE[6];
    DB_BLOB_TYPE DB_MINEVE;
};

struct TREND_REC_TYPE {
    DB_KEY_HEAD key;
    char DB_TYPE[5];
    std::int32_t DB_ARTEF_CODE;
    DB_BLOB_TYPE DB_MINTRE;
};

struct RRBUFF_REC_TYPE {
    DB_KEY_HEAD key;
    char DB_TYPE[5];
    DB_BLOB_TYPE DB_DATA;
};

struct RR_MIN_REC_TYPE {
    DB_KEY_HEAD key;
    DB_BLOB_TYPE DB_MIN_HI;
    DB_BLOB_TYPE DB_MIN_LO;
};

struct MIN_RR_REC_TYPE {
    DB_KEY_HEAD key;
    DB_BLOB_TYPE DB_RR_HI;
    DB_BLOB_TYPE DB_RR_MI;
    DB_BLOB_TYPE DB_RR_LO;
};

// A row of the code table (no examination key).
struct CODE_REC_TYPE {
    DATE_TIME_REC DB_UPD;
    char DB_TYPE[5];
    char DB_CODE[14];
    char DB_NAME[61];
};

int InsertRec(MYSQL* connection, const HIDDEN_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const XFILE_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const TAB_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const TAB_CODE_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const EVENT_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const TREND_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const RRBUFF_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const RR_MIN_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const MIN_RR_REC_TYPE* record, const TABLE_DESC_TYPE* desc);
int InsertRec(MYSQL* connection, const CODE_REC_TYPE* record, const TABLE_DESC_TYPE* desc);

// The array is set only when the query gave a result set (then even for no row); free it
// with FreeRecArray.
int SelectRec(MYSQL* connection, const char* query, HIDDEN_REC_TYPE** records, const TABLE_DESC_TYPE* desc,
              int mostRows, int* count);
int SelectRec(MYSQL* connection, const char* query, XFILE_REC_TYPE** records, const TABLE_DESC_TYPE* desc,
              int mostRows, int* count);
void FreeRecArray(HIDDEN_REC_TYPE* records, int count);
void FreeRecArray(XFILE_REC_TYPE* records, int count);
