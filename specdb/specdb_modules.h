// The test-specification database's built-in module, bound by name from sequence files.
#pragma once

// Registers the module "database" with the module loader; called by the older station build's
// start-up and by tests.
void RegisterSpecDbModules();
