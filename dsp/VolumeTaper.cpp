/*
 * Maps a volume share to an amplitude factor.
 */
#include "VolumeTaper.h"

#include <cmath>

namespace dsp {

double TaperGain(double share)
{
    if (share <= 0.0)
        return 0.0;
    if (share >= 1.0)
        return 1.0;
    // Share 0.5 gives -48 dB, about 0.004.
    return std::pow(10.0, TAPER_RANGE_DB * (share - 1.0) / 20.0);
}

}  // namespace dsp
