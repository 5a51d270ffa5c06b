// Typed access to sequence and step attributes for the station's own C++ code. Each function
// checks that the attribute has the value type it names (-44, reported, when it has not), so no
// caller passes a wrong type through the variable arguments of TX_SetSeqAttribute.
// Step numbers as for TX_GetSeqAttribute / TX_SetSeqAttribute.
#pragma once

#include <string>
#include <vector>

// Value type of a sequence or step attribute.
enum class TXAttrType { None, Int, Short, Double, Text, Texts4, Texts8, Options };
TXAttrType TXGetAttrType(int attr);

int TXGetSeqInt(int seqId, int stepNum, int attr, int &value);
int TXSetSeqInt(int seqId, int stepNum, int attr, int value);
int TXGetSeqShort(int seqId, int stepNum, int attr, short &value);
int TXSetSeqShort(int seqId, int stepNum, int attr, short value);
int TXGetSeqDouble(int seqId, int stepNum, int attr, double &value);
int TXSetSeqDouble(int seqId, int stepNum, int attr, double value);
// present (when given) tells an absent text (none) from an empty one.
int TXGetSeqText(int seqId, int stepNum, int attr, std::string &value, bool *present = nullptr);
int TXSetSeqText(int seqId, int stepNum, int attr, const std::string &value);
// The 4 texts of 101, 102, 108, 109 or the 8 texts of 201.
int TXGetSeqTexts(int seqId, int stepNum, int attr, std::vector<std::string> &values);
int TXSetSeqTexts(int seqId, int stepNum, int attr, const std::vector<std::string> &values);
int TXGetSeqDBInfo(int seqId, TXDBInfo &value);
int TXSetSeqDBInfo(int seqId, const TXDBInfo &value);
