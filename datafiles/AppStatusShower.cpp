/*
 * Hands out the status shower that TXoDBFileServices holds, without caching it.
 */
#include "AppStatusShower.h"

IAppStatusShower* GetAppStatusShower()
{
    return TXoDBFileServices::StatusShower();
}
