// The file-information record of an entry this program writes into a ZIP archive:
// dated with the local time given (ZIP dates have no zone), no attributes.
#pragma once

#include <minizip/zip.h>

#include <ctime>

namespace zp {

zip_fileinfo zipEntryInfoAt(std::time_t when);

}  // namespace zp
