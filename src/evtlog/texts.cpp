// texts.cpp - the exported texts of the event logs.
//
// The UTF-16 texts are written into the text log as their units in the byte
// order of the platform, which is little-endian on every target.
#include <zkvqat/evtlog.h>

// Holds the fixed wording of both event logs: labels, notices and the headers that open their
// files. ComposeRecord joins the UTF-16 labels with an event's values and measures each label with
// ucs2Length, so the closing zero must stay although it is not written. The 8-bit texts supply the
// descriptions of clear notices in both logs and of the XML backup notice.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the text log is UTF-16LE");

extern "C" {

const uint16_t uniCR[] = {'\r', 0};
const uint16_t uniLF[] = {'\n', 0};
const uint16_t uniWhiteSpace[] = {' ', 0};
const uint16_t uniTab[] = {'\t', 0};
const uint16_t uniLogCleared_en_US[] = {'L', 'o', 'g', ' ', 'w', 'a', 's', ' ',
                                        'c', 'l', 'e', 'a', 'r', 'e', 'd', 0};
// Description of the text log's backup notice; the XML log takes utf8LogBackupCreated_en_US, so a
// change of wording belongs in both.
const uint16_t uniLogBackupCreated_en_US[] = {'L', 'o', 'g', ' ', 'b', 'a', 'c', 'k', 'u', 'p',
                                              ' ', 'c', 'r', 'e', 'a', 't', 'e', 'd', 0};
// Ends at the colon because ComposeRecord adds the blank before the value: event 7 gives "EventID:
// 7".
const uint16_t uniEventID_en_US[] = {'E', 'v', 'e', 'n', 't', 'I', 'D', ':', 0};
const uint16_t uniSource_en_US[] = {'S', 'o', 'u', 'r', 'c', 'e', ':', 0};
const uint16_t uniCategory_en_US[] = {'C', 'a', 't', 'e', 'g', 'o', 'r', 'y', ':', 0};
// The type labels are complete lines, value included, as ComposeRecord adds only a CRLF. This one
// stands for SM_EVENT_TYPE_NONE.
const uint16_t uniTypeSuccess_en_US[] = {'T', 'y', 'p', 'e', ':', ' ', 'N', 'o', 'n', 'e', 0};
const uint16_t uniTypeError_en_US[] = {'T', 'y', 'p', 'e', ':', ' ', 'E', 'r', 'r', 'o', 'r', 0};
const uint16_t uniTypeWarning_en_US[] = {'T', 'y', 'p', 'e', ':', ' ', 'W',
                                         'a', 'r', 'n', 'i', 'n', 'g', 0};
const uint16_t uniTypeInformation_en_US[] = {'T', 'y', 'p', 'e', ':', ' ', 'I', 'n', 'f',
                                             'o', 'r', 'm', 'a', 't', 'i', 'o', 'n', 0};
const uint16_t uniTypeAuditSucc_en_US[] = {'T', 'y', 'p', 'e', ':', ' ', 'A', 'u', 'd', 'i',
                                           't', ' ', 'S', 'u', 'c', 'c', 'e', 's', 's', 0};
const uint16_t uniTypeAuditFail_en_US[] = {'T', 'y', 'p', 'e', ':', ' ', 'A', 'u', 'd', 'i',
                                           't', ' ', 'F', 'a', 'i', 'l', 'u', 'r', 'e', 0};
const uint16_t uniDateTime_en_US[] = {'D', 'a', 't', 'e', ' ', 'a', 'n', 'd',
                                      ' ', 'T', 'i', 'm', 'e', ':', 0};
const uint16_t uniComputer_en_US[] = {'C', 'o', 'm', 'p', 'u', 't', 'e', 'r', ':', 0};
const uint16_t uniDesc_en_US[] = {'D', 'e', 's', 'c', 'r', 'i', 'p', 't', 'i', 'o', 'n', ':', 0};
const uint16_t uniData_en_US[] = {'D', 'a', 't', 'a', ':', ' ', 'B', 'y', 't', 'e',
                                  's', ' ', 'i', 'n', ' ', 'H', 'e', 'x', 0};
const uint16_t defaultUserInfo_en_US[] = {'L', 'o', 'c', 'a', 'l', ' ', 'S',
                                          'y', 's', 't', 'e', 'm', 0};
const uint16_t defaultSource_en_US[] = {'Q', 'O', 'R', 'A', 0};

// Exactly 128 units, or 256 bytes, with no closing zero, so it must be written by size. The
// appends add it to a file of at most 255 bytes; a shorter header would be written again on the
// next append. 0xFEFF is the byte order mark.
const uint16_t uniTXTFileHdr[128] = {
    0xFEFF, '#',  '-',  '-', '-', '-', '-', '-', '-', '-',  '-',  '-', '-',  '-',  '-',  '-',
    '-',    '-',  '-',  '-', '-', '-', '-', '-', '-', '-',  '-',  '-', '-',  '-',  '-',  '-',
    '-',    '\r', '\n', '#', ' ', 'D', 'o', ' ', 'n', 'o',  't',  ' ', 'r',  'e',  'm',  'o',
    'v',    'e',  ' ',  't', 'h', 'i', 's', ' ', 'b', 'l',  'o',  'c', 'k',  '\r', '\n', '#',
    ' ',    'T',  'h',  'i', 's', ' ', 'd', 'a', 't', 'a',  ' ',  'f', 'i',  'l',  'e',  ' ',
    'i',    's',  ' ',  'p', 'a', 'r', 's', 'e', 'd', '\r', '\n', '#', '-',  '-',  '-',  '-',
    '-',    '-',  '-',  '-', '-', '-', '-', '-', '-', '-',  '-',  '-', '-',  '-',  '-',  '-',
    '-',    '-',  '-',  '-', '-', '-', '-', '-', '-', '-',  '-',  ' ', '\r', '\n', '\r', '\n',
};

const char utf8WhiteSpace[] = " ";
// Must not be empty, or both clear calls are refused. ForceXMLLogExists also uses it for the first
// entry of a new log.
const char utf8LogCleared_en_US[] = "Log was cleared";
const char utf8LogBackupCreated_en_US[] = "Log backup created";
const char utf8EventID_en_US[] = "EventID:";
const char UTF8defaultUserInfo_en_US[] = "Local System";
const char UTF8defaultSource_en_US[] = "QORA";

// xmllog.cpp takes exactly 65 bytes of this and counts file offsets from that length, so both must
// change together.
const char xmlLogFileHdr[] =
    "<?xml-stylesheet type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"?>";
// xmllog.cpp writes and searches for its own copies of these two tags.
const char xmlLogBeginTag[] = "<EventLog>";
const char xmlLogEndTag[] = "</EventLog>";

}  // extern "C"
