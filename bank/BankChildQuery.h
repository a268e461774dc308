// The set's answer to a bank document in library mode: whether a patch of the bank is used by a
// patch of another bank. The set's reference list of the bank is one.
#pragma once

class BankChildQuery {
public:
    virtual ~BankChildQuery() = default;
    virtual bool IsBankElementAChild(int patch) = 0;
};
