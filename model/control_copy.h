#pragma once

#include <cstdint>

class DataFlow;
class DFbool;
class DFcolor;
class DFfloat;
class DFint;
class DFpercent;
class DFstring;
class HookupServer;
class NodeMap;

// Carrying control values and links over when a node is copied in memory.
// An unlinked source gives its value, converted where the kinds differ; a
// linked source has CloneLink link the destination to the copy of its
// producer. Every operation returns a read status. The context is the
// destination node's link context.

// The interface that CloneLink looks for on a copy found in the converted
// list; Same looks up the source's own interface name instead.
enum class CloneTarget : int32_t { Same, Color, Percent, Bump };

// Links destination to the copy of source's producer found in the map's list
// (0 same-kind copies, 1 converted copies; finding it marks the pair used).
// No copy: 0, destination left unlinked. On the same-kind list (and for
// target Same) the copy's interface is the one with the name of the source's
// interface; on the converted list it is "Color", "Percent" or "Bump" by the
// target. None: the warning "Could not find a valid port for clone link"
// (code 6, level 3). A refused hookup: "Clone link operation failed"
// (code 6, level 2). Both return the post's status.
int32_t CloneLink(DataFlow* destination, DataFlow* source, NodeMap* map, int32_t list,
                  HookupServer* context, CloneTarget target);

// destination ← source, by kinds. "Float" serves both float and bump.
int32_t CopyColorFromColor(DFcolor* destination, DFcolor* source, NodeMap* map, int32_t list,
                           HookupServer* context);
// Grey: the fraction times 255 in all three channels.
int32_t CopyColorFromPercent(DFcolor* destination, DFpercent* source, NodeMap* map, int32_t list,
                             HookupServer* context);
// The value is not carried over; only a link is.
int32_t CopyColorFromFloat(DFcolor* destination, DFfloat* source, NodeMap* map, int32_t list,
                           HookupServer* context);
// The brightest channel divided by 255 (the value of the HSV model).
int32_t CopyPercentFromColor(DFpercent* destination, DFcolor* source, NodeMap* map, int32_t list,
                             HookupServer* context);
int32_t CopyPercentFromPercent(DFpercent* destination, DFpercent* source, NodeMap* map,
                               int32_t list, HookupServer* context);
// The value is not carried over; only a link is.
int32_t CopyPercentFromFloat(DFpercent* destination, DFfloat* source, NodeMap* map, int32_t list,
                             HookupServer* context);
// The value is not carried over; only a link is.
int32_t CopyFloatFromColor(DFfloat* destination, DFcolor* source, NodeMap* map, int32_t list,
                           HookupServer* context);
// The source's fraction.
int32_t CopyFloatFromPercent(DFfloat* destination, DFpercent* source, NodeMap* map, int32_t list,
                             HookupServer* context);
int32_t CopyFloatFromFloat(DFfloat* destination, DFfloat* source, NodeMap* map, int32_t list,
                           HookupServer* context);
int32_t CopyIntFromInt(DFint* destination, DFint* source, NodeMap* map, int32_t list,
                       HookupServer* context);
int32_t CopyBoolFromBool(DFbool* destination, DFbool* source, NodeMap* map, int32_t list,
                         HookupServer* context);
int32_t CopyTextFromText(DFstring* destination, DFstring* source, NodeMap* map, int32_t list,
                         HookupServer* context);
