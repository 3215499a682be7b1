/*
 * One CopyValues, made on first use and shared for the whole run.
 */
#include "functions/track_copy/copy_values.h"

CopyValues& copyValues() {
    static CopyValues values;
    return values;
}
