#pragma once
// The parameter transfer's flash parameter requests sent to the benches through the link: the
// one sender of the window and of the run without it.
#include <cstdint>

#include "service/param_transfer.h"

class Link;
class ParamReadBack;

class LinkParamRequests : public ParamTransfer::IRequests {
public:
    // readBack: when given, a load goes through it, which reads the loaded parameter back as
    // the parameter editor does where there is one.
    explicit LinkParamRequests(Link& link, ParamReadBack* readBack = nullptr) : link_(link), readBack_(readBack) {}

    void SendLoad(int bench, uint16_t number) override;
    void SendRead(int bench, uint16_t number) override;
    void SendWrite(int bench, uint16_t number, const uint8_t* text, int length) override;
    void SendStore(int bench, uint16_t number) override;

private:
    Link& link_;
    ParamReadBack* readBack_;
};
