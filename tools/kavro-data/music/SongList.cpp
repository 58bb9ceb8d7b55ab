/*
 * Packs file names into one zero-filled block of fixed-size records; the fill supplies the
 * terminators, and out has its full size even when false is returned.
 */
#include "SongList.h"

bool MakeSongList(const std::vector<std::string>& names, std::vector<uint8_t>& out)
{
    out.assign(SONG_LIST_RECORDS * SONG_LIST_RECORD_SIZE, 0);
    if (names.size() > SONG_LIST_RECORDS)
        return false;
    for (size_t n = 0; n < names.size(); ++n) {
        if (names[n].size() >= SONG_LIST_RECORD_SIZE)
            return false;
        for (size_t k = 0; k < names[n].size(); ++k)
            out[n * SONG_LIST_RECORD_SIZE + k] = static_cast<uint8_t>(names[n][k]);
    }
    return true;
}
