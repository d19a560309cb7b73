// Temporary skeleton.
#include "platform/gantrix/gantrix.h"

namespace Gantrix {
int32_t brivanewa_CreateDBCPool(int32_t) { return 0; }
void brivanewa_DestroyDBCPool(int32_t) {}
int32_t brivanewa_CreateDBC() { return 0; }
void brivanewa_DestroyDBC(int32_t) {}
uint8_t brivanewa_DBCSetAttr(int32_t, int32_t, int32_t) { return 0; }
uint8_t brivanewa_DBCGetAttr(int32_t, int32_t, int32_t*) { return 0; }
uint8_t brivanewa_DBCConnect(int32_t, int32_t, const char*, const char*, const char*, const char*, const char*,
                             const char*, const char*, int32_t, intptr_t, int32_t) { return 0; }
uint8_t brivanewa_DBCDisconnect(int32_t, int32_t) { return 0; }
SQLHDBC brivanewa_DBCHandle(int32_t) { return nullptr; }
SQLHENV brivanewa_DBCEnv(int32_t) { return nullptr; }
int32_t brivanewa_DBCGetErr(int32_t) { return 0; }
int32_t brivanewa_GetErrId(int32_t) { return 0; }
int32_t brivanewa_GetNativeOdbcErr(int32_t) { return 0; }
void brivanewa_CopyErrMsg(int32_t, char* buffer, int32_t length) { if (buffer && length >= 0) buffer[0] = 0; }
uint8_t brivanewa_DBCGetUser(int32_t, char*, int32_t) { return 0; }
uint8_t brivanewa_DBCGetPassword(int32_t, char*, int32_t) { return 0; }
uint8_t brivanewa_DBCGetServerDb(int32_t, char*, int32_t) { return 0; }
uint8_t brivanewa_DBCGetServerNode(int32_t, char*, int32_t) { return 0; }
}  // namespace Gantrix
