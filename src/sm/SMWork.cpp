#include "SMWork.h"

#include "frame/CardWork.h"

// The link is not built yet: every operation says so and fails.
SMWork::SMWork() = default;
SMWork::~SMWork() = default;

int SMWork::ConnectToHost() { return CardWork::NotAvailable("ConnectToHost"); }
int SMWork::ConnectToHostByParm(const char*, int, int, int)
{
    return CardWork::NotAvailable("ConnectToHostByParm");
}
int SMWork::CloseConnect() { return CardWork::NotAvailable("CloseConnect"); }
int SMWork::SMTypeSet() { return CardWork::NotAvailable("SMTypeSet"); }
int SMWork::GetKeyFromSM(const char*, const char*, const char*, const char*, char*)
{
    return CardWork::NotAvailable("GetKeyFromSM");
}
int SMWork::SetKeyToSM(const char*, const char*) { return CardWork::NotAvailable("SetKeyToSM"); }
int SMWork::GetProcessKey(const char*, const char*, const char*, char*)
{
    return CardWork::NotAvailable("GetProcessKey");
}
