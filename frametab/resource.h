#pragma once
// Resource identifiers of the tab-strip library.
#define IDB_ABOUT 101
