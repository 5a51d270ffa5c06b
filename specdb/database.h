/* Test-specification database of the older station build (built-in module "database").
 *
 * Test modules link against these functions and globals by name: a test function calls
 * Test_Exec_Get_Limits before it measures (the step's comparison type and limits come from the
 * specification table, keyed by the test number in the step's parameters, e.g. "T1300") and
 * Test_Exec_Give_Results after it (the measurement is judged against the first specification row
 * and stored in the data table under the instrument's next run number). A sequence connects and
 * disconnects with ConnectDatabase and exit_seq, and records a passed instrument in
 * "ATE_PASS_UUT" with TalkToModulePassDatabase.
 *
 * Every value goes into SQL as a bound parameter; table names must be plain identifiers.
 */
#ifndef SPECDB_DATABASE_H
#define SPECDB_DATABASE_H

#include "testexec.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SPECDB_MAX_SPEC_ROWS 120 /* rows of one test number kept in multspec */
#define SPECDB_TABLE_NAME_LEN 64 /* spec_table_name, data_table_name, cert_table_name */
#define SPECDB_PASS_UUT_TABLE "ATE_PASS_UUT"

/* One row of the specification table, in column order. */
typedef struct spec_record {
    int TNUM;
    char version[4];
    char name[25];
    int TCNT;
    char units[6];
    double high_limit;
    double low_limit;
    double nominal;
    char comparison[10];
} spec_record;

/* A judged result, one per specification row of the last lookup. */
typedef struct result_record {
    char version[4]; /* "B1" in the first record once rows were stored */
    char serial[20];
    int index; /* the row's position, set when judged */
    double measurement;
    double difference; /* measurement minus nominal; 0.0 for BOOL, LOG and NONE */
    char verdict[32];  /* "PASS", "FAIL", "LOG", "NONE" or empty */
} result_record;

extern spec_record multspec[SPECDB_MAX_SPEC_ROWS];
extern result_record *Tdata; /* as many records as the last lookup found rows (null for none) */
extern int num_tests;        /* records judged and stored; Test_Exec_Get_Limits sets 1 */
extern int pf;               /* overall verdict of the last judging results call: 1 pass, 0 fail */
extern int hDatabase;        /* connection handle, 0 when not connected */
extern int error_data;       /* result of the last exit_seq */
/* Table names; an empty name means the station setting (specdb.spec_table, specdb.data_table). */
extern char spec_table_name[SPECDB_TABLE_NAME_LEN];
extern char data_table_name[SPECDB_TABLE_NAME_LEN];
extern char cert_table_name[SPECDB_TABLE_NAME_LEN]; /* not used by the station */

/* 0 connected; -1 after the error popup. */
int ConnectDatabase(void);
/* 0; -1 after the error popup. The connection is gone either way. */
int DisconnectDatabase(void);
/* DisconnectDatabase, its result kept in error_data. */
void exit_seq(void);
/* 0 when all rows of the table (in the schema of setting specdb.schema, unqualified when that is
   empty) can be queried; -1 after the error popup. */
int table_exists(const char *tableName);
/* Inserts one row of count text values into the table: 0; -1 after the error popup. */
int InsertRecord(const char *tableName, int count, const char *const values[]);
/* CREATE TABLE tableName (columnDefinitions) and ALTER TABLE tableName ADD columnDefinitions; the
   definitions are the calling module's SQL text. 0; -1 after the error popup. */
int CreateTable(const char *tableName, const char *columnDefinitions);
int AddColumn(const char *tableName, const char *columnDefinitions);
/* Popup "Database Error" with the SQL toolkit's text of its last error. */
void ShowError(void);

/* Reads the specification rows of the test number in text (after its first character) into
   multspec and makes fresh Tdata: 0, or -1 after the popup when there is no row. */
int get_spec(const char *testNumberText);
/* Judges records 0 to n-1 against the rows: overall verdict (1 unless one failed), also stored
   in *verdict when given. */
int pass_fail(int n, int *verdict);
int PassFail(int n);
/* Inserts the num_tests judged records into the data table under the next run number. */
void new_record(void);

/* Test-function form: the step that is running is the current step of gTopLevelSeqId. A judged
   row that cannot be stored sets the error record with the database's text, so the step fails. */
int Test_Exec_Get_Limits(TXTestData *data, TXTestError *err);
int Test_Exec_Give_Results(TXTestData *data, TXTestError *err);

/* 0 (also when no serial number was entered), or -1. */
int TalkToModulePassDatabase(void);

#ifdef __cplusplus
}
#endif

#endif
