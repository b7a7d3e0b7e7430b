#pragma once

#include <QByteArray>
#include <QSize>

// Reads the size a HEIF item's picture is reconstructed at, before its turns and crops, from the
// coded data itself: HeifStructure takes it where the stored size (ispe) cannot be trusted. A
// file written by libheif 1.15 with a turn states the size after the turn and lists the turn
// before it; a file of another writer that lists the turn first states the size before it. Only
// the coded size tells the two apart.
namespace HeifCodedSize {

// Gives the size of an HEVC item from the sequence parameter set in its decoder configuration
// (the body of its hvcC box), less the conformance window; invalid when none is found.
QSize ofHevc(const QByteArray &hvcC);

// Gives the size of an AV1 item from a sequence header among these OBUs (the configuration OBUs
// of its av1C box, or the start of its data); invalid when none is found.
QSize ofAv1(const QByteArray &obus);

// Gives the output size a grid's descriptor (the grid item's data) states; invalid when it is
// short.
QSize ofGrid(const QByteArray &descriptor);

} // namespace HeifCodedSize
