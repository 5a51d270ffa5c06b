/*
 * Wraps the database calls in functions of the engine's two forms and hands the loader a table of
 * name, form and address. A sequence step that names an entry reaches the database code through
 * its wrapper, which passes the test records on unchanged or converts the outcome to nonzero for
 * success.
 */
#include "specdb_modules.h"

#include "database.h"
#include "util/module_loader.h"

#include <iterator>

namespace {

// Sequence files reach the functions through the engine's two function forms. A sequence-level
// function returns nonzero for success, so the 0 / -1 results are turned round here.
int ConnectDatabaseForm(char *, TXTestData *, TXTestError *) {
    return ConnectDatabase() == 0;
}
int DisconnectDatabaseForm(char *, TXTestData *, TXTestError *) {
    return DisconnectDatabase() == 0;
}
int ExitSeqForm(char *, TXTestData *, TXTestError *) {
    exit_seq();
    // The outcome of exit_seq is taken from the global error_data, so it has to be read after the
    // call.
    return error_data == 0;
}
int PassDatabaseForm(char *, TXTestData *, TXTestError *) {
    return TalkToModulePassDatabase() == 0;
}
void GetLimitsForm(TXTestData *data, TXTestError *err) {
    Test_Exec_Get_Limits(data, err);
}
void GiveResultsForm(TXTestData *data, TXTestError *err) {
    Test_Exec_Give_Results(data, err);
}

// Gives both signatures one pointer type so they fit in one table. The type is lost here, so the
// form stored beside each address must match the function's real signature.
template <typename F> void (*Address(F *function))() {
    return reinterpret_cast<void (*)()>(function);
}

} // namespace

void RegisterSpecDbModules() {
    static const BuiltinFunction kDatabase[] = {
        {"ConnectDatabase", kModuleFormPrePost, Address(ConnectDatabaseForm)},
        {"DisconnectDatabase", kModuleFormPrePost, Address(DisconnectDatabaseForm)},
        {"exit_seq", kModuleFormPrePost, Address(ExitSeqForm)},
        {"TalkToModulePassDatabase", kModuleFormPrePost, Address(PassDatabaseForm)},
        {"Test_Exec_Get_Limits", kModuleFormTest, Address(GetLimitsForm)},
        {"Test_Exec_Give_Results", kModuleFormTest, Address(GiveResultsForm)},
    };
    RegisterBuiltinModule("database", kDatabase, static_cast<int>(std::size(kDatabase)));
}
