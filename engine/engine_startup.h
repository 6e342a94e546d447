#pragma once

// True once the one-time engine start-up has run and succeeded. Does not run
// it.
bool KVE_StartUpSucceeded();
