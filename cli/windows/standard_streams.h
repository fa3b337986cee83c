#pragma once

// Windows opens standard input and output in text mode, which turns each
// line end written into CR LF (a record's CR LF into CR CR LF) and ends input
// at a Ctrl-Z: the records, CSV and JSON the program reads and writes there
// are bytes, so both are set to binary before anything is read or written.
void UseBinaryStandardStreams();
