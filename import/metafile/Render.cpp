// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/metafile/Metafile.h"

#include <uemf.h>

#include <cstdint>
#include <cstring>

namespace ormasto::metafile {

// Whichever kind the bytes hold, whatever the file's extension: an EMF begins with its header
// record, whose signature lies at offset 40.
QImage Render(const QByteArray& file) {
    if (file.size() >= 44) {
        std::uint32_t type = 0;
        std::uint32_t signature = 0;
        std::memcpy(&type, file.constData(), 4);
        std::memcpy(&signature, file.constData() + 40, 4);
        if (type == U_EMR_HEADER && signature == U_ENHMETA_SIGNATURE)
            return RenderEmf(file);
    }
    return RenderWmf(file);
}

} // namespace ormasto::metafile
