#pragma once
// FileManager lives in its own library, storage_files; this name is kept for includers.
#include "storage/files/FileManager.h"
