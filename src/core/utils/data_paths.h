#pragma once

#include <QString>

// Where the application keeps its files: the database, trace files and exports. That is the
// user's documents folder, or the folder named by VELTANO_DATA_DIR when it is set (tests, the
// demo and ./run set it).
class DataPaths
{
public:
    static QString dataDir();
    static QString databasePath();
    // Creates the data folder when it is missing; false when it cannot be made.
    static bool ensureDataDir();
};
