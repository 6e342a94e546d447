#ifndef QUINTREL_MI_SHADER_H
#define QUINTREL_MI_SHADER_H

/*
 * The renderer interface of the quintrelMR shader library, as quintrel uses
 * it. These are our own minimal declarations: only the types, fields and
 * functions the library touches, with the layouts it relies on. A host (a
 * renderer or a stand-in for one) compiles against this header, implements
 * the fifteen renderer functions declared below, and drives the five entry
 * points exported by libquintrelMR (and, if it likes, quintrel's block entry
 * point quintrelMR_block, an extension of ours).
 *
 * Binding. The library is not linked against the renderer. The host passes
 * the handle of the module that exports the fifteen renderer functions
 * (under exactly these C names) to miSetModuleHandle; the library then looks
 * each function up by name the first time it needs it. A handle from
 * dlopen(NULL) works when the host executable exports them itself.
 *
 * Threads. The renderer calls quintrelMR_version and quintrelMR_init /
 * quintrelMR_exit from its set-up thread; an instance's set-up finishes
 * before its first sample and its tear-down starts after its last.
 * quintrelMR (one shading sample) is called from many threads at once. The
 * renderer functions are therefore called from the set-up thread
 * (mi_mem_int_*, mi_db_*, mi_info) and from any rendering thread (mi_query,
 * mi_phen_eval, the point and vector transforms, and mi_warning: at
 * verbosity 4 engine messages raised during a sample are passed on as
 * warnings from the sampling thread). miSetModuleHandle must not run while
 * any other call into the library is in progress.
 *
 * Ownership. The parameter block and the state belong to the renderer and
 * are only borrowed for the length of a call (the library writes nothing in
 * the parameter block; it writes the state's normal for the "Color+Bump"
 * source and the user-pointer slot at set-up). The library's per-instance
 * record is allocated with mi_mem_int_allocate at set-up, its address kept
 * in the instance's user-pointer slot, and released with mi_mem_int_release
 * at tear-down. Texts handed to mi_info and mi_warning are valid only during
 * the call.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The shader interface version quintrelMR_version answers. */
#define QUINTRELMR_INTERFACE_VERSION 1

/*
 * Marks a function exported by name across the renderer interface: the five
 * entry points of the shader library, and the renderer functions of a host
 * that hands over its own executable as the module.
 */
#if defined(_WIN32)
#define QUINTREL_EXPORT __declspec(dllexport)
#else
#define QUINTREL_EXPORT __attribute__((visibility("default")))
#endif

typedef int32_t miBoolean; /* 0 false, anything else true */
typedef int32_t miInteger;
typedef float miScalar;
typedef uint32_t miTag; /* database handle; strings are passed as tags */

typedef struct miVector {
    miScalar x, y, z;
} miVector;

typedef struct miColor {
    miScalar r, g, b, a;
} miColor;

/*
 * The shader function the renderer is running. When parameterConnectionOffset
 * is non-zero, the 32-bit word at (parameter address + parameterConnectionOffset)
 * tells whether that parameter is connected to another shader: non-zero
 * means connected, and the value is then the one mi_phen_eval returns for
 * the parameter's address. A zero offset means no parameter is connected.
 */
typedef struct miFunction {
    miInteger parameterConnectionOffset;
    void* user; /* the instance's user-pointer slot (see miQ_USER_POINTER) */
} miFunction;

/* The part of the renderer's shading state the library reads and writes. */
typedef struct miState {
    miVector point;     /* intersection point, internal space */
    miVector normal;    /* surface normal; replaced by the bumped normal for "Color+Bump" */
    miVector dir;       /* ray direction (incident vector) */
    miFunction* shader; /* the current shader function; never null during a call */
} miState;

/*
 * mi_query code for the user-pointer slot: mi_query(miQ_USER_POINTER, state,
 * 0, &slot) with "void** slot" stores the address of the current shader
 * instance's user-pointer slot in slot and returns true. The library stores
 * its record address through it at set-up and reads it back afterwards.
 */
enum { miQ_USER_POINTER = 51 };

/*
 * The shader's parameters, in declaration order. Offsets are fixed (checked
 * below); the block is 400 bytes. Every parameter may be connected to
 * another shader (see miFunction).
 *
 * source QUINTRELMR_SOURCE_AUTO (-1) lets set-up choose once the texture is
 * loaded: "Color+Bump" (2) for a shaded texture whose Surface_Bump is
 * linked, "Color" (0) otherwise; set-up then reports and samples the choice
 * as if it had been given.
 *
 * Values outside the documented ranges never index a table:
 * - any other source outside 0 to 11 is no choice: a shaded texture's samples leave
 *   red, green and blue as the renderer handed them in, and set-up (at
 *   verbose above 1) warns "KVEsource out of range:: %d".
 * - alpha outside 0 to 14 is treated as 0 ("None", alpha 1.0); set-up (at
 *   verbose above 1) warns "KVEalpha out of range:: %d".
 * - space outside 0 to 4 is treated as 0 (internal space): the shading
 *   point or coordinate is used unchanged.
 */
enum { kParameterTweakSlots = 12 };
#define QUINTRELMR_SOURCE_AUTO (-1)

typedef struct ParameterBlock {
    miTag fileName;      /* string: texture definition file */
    miInteger convertTo; /* 0 keep; 1 Color, 2 Percent, 3 Bump */
    miInteger source;    /* shaded output, 0 to 11 or -1 (auto); others evaluate no colour */
    miInteger alpha;     /* shaded alpha, 0 (none) to 14; others mean none */
    miScalar bumpScale;  /* read per sample */
    miScalar bumpSize;   /* bump sample size in percent */
    miInteger verbose;   /* 0 to 4 */
    miVector scale;      /* texture scale per axis */
    miBoolean useShadingPoint;
    miInteger space;     /* 0 internal, 1 object, 2 world, 3 camera, 4 raster */
    miVector coordinate; /* used when useShadingPoint is 0; read per sample */
    miScalar frame;      /* frame number for the trigger bank */
    miBoolean tweakEnable[kParameterTweakSlots];
    miTag tweakName[kParameterTweakSlots]; /* strings */
    miScalar tweakValue[kParameterTweakSlots];
    miColor tweakColor[kParameterTweakSlots]; /* alpha unused */
} ParameterBlock;

#ifdef __cplusplus
#define QUINTREL_STATIC_ASSERT(expr, text) static_assert(expr, text)
#else
#define QUINTREL_STATIC_ASSERT(expr, text) _Static_assert(expr, text)
#endif

QUINTREL_STATIC_ASSERT(sizeof(miTag) == 4, "miTag is 32 bits");
QUINTREL_STATIC_ASSERT(sizeof(miVector) == 12, "miVector is three scalars");
QUINTREL_STATIC_ASSERT(sizeof(miColor) == 16, "miColor is four scalars");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, fileName) == 0, "fileName");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, convertTo) == 4, "convertTo");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, source) == 8, "source");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, alpha) == 12, "alpha");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, bumpScale) == 16, "bumpScale");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, bumpSize) == 20, "bumpSize");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, verbose) == 24, "verbose");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, scale) == 28, "scale");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, useShadingPoint) == 40, "useShadingPoint");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, space) == 44, "space");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, coordinate) == 48, "coordinate");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, frame) == 60, "frame");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, tweakEnable) == 64, "tweakEnable");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, tweakName) == 112, "tweakName");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, tweakValue) == 160, "tweakValue");
QUINTREL_STATIC_ASSERT(offsetof(ParameterBlock, tweakColor) == 208, "tweakColor");
QUINTREL_STATIC_ASSERT(sizeof(ParameterBlock) == 400, "the parameter block is 400 bytes");

#undef QUINTREL_STATIC_ASSERT

/*
 * The fifteen renderer functions the library calls, as C declarations for
 * the host that implements them, with a pointer type for each.
 */

/* Answers a query about the state; code miQ_USER_POINTER is the only one used. */
miBoolean mi_query(miInteger query, miState* state, miTag tag, void* result);
/* A zero-filled block of size bytes; file and line name the caller. */
void* mi_mem_int_allocate(const char* file, miInteger line, miInteger size);
/* Frees a block from mi_mem_int_allocate. */
void mi_mem_int_release(const char* file, miInteger line, void* block);
/* Address of the value computed for a connected parameter (given by its address). */
void* mi_phen_eval(miState* state, void* parameter);
/* Address of the data stored under tag (for strings: zero-terminated text). */
void* mi_db_access(miTag tag);
/* Ends an mi_db_access of tag. */
void mi_db_unpin(miTag tag);
/* Point from internal space to world, camera, object or raster space. */
miBoolean mi_point_to_world(miState* state, miVector* out, const miVector* in);
miBoolean mi_point_to_camera(miState* state, miVector* out, const miVector* in);
miBoolean mi_point_to_object(miState* state, miVector* out, const miVector* in);
miBoolean mi_point_to_raster(miState* state, miVector* out, const miVector* in);
/* Direction from internal space to world, camera or object space. */
miBoolean mi_vector_to_world(miState* state, miVector* out, const miVector* in);
miBoolean mi_vector_to_camera(miState* state, miVector* out, const miVector* in);
miBoolean mi_vector_to_object(miState* state, miVector* out, const miVector* in);
/*
 * printf-style lines for the user. The library always calls these with the
 * format "%s" and one finished line of at most 1023 characters.
 */
void mi_info(const char* format, ...);
void mi_warning(const char* format, ...);

typedef miBoolean (*mi_query_fn)(miInteger, miState*, miTag, void*);
typedef void* (*mi_mem_int_allocate_fn)(const char*, miInteger, miInteger);
typedef void (*mi_mem_int_release_fn)(const char*, miInteger, void*);
typedef void* (*mi_phen_eval_fn)(miState*, void*);
typedef void* (*mi_db_access_fn)(miTag);
typedef void (*mi_db_unpin_fn)(miTag);
typedef miBoolean (*mi_transform_fn)(miState*, miVector*, const miVector*);
typedef void (*mi_print_fn)(const char*, ...);

/*
 * The five entry points libquintrelMR exports (C linkage, nothing else is
 * exported).
 */

/*
 * Stores the renderer module handle and forgets every address looked up so
 * far. Returns 0. Not while any other call into the library runs.
 */
int miSetModuleHandle(void* handle);
/* The shader interface version: QUINTRELMR_INTERFACE_VERSION (1). */
int quintrelMR_version(void);
/*
 * The set-up thread. With parameters == NULL (the call for the shader as a
 * whole) sets *instanceRequest to 1 so that the renderer also calls it per
 * instance. With parameters, sets up that instance: loads the file, converts,
 * scales and applies the tweak overrides, and stores the library's record in
 * the user-pointer slot. Never fails: problems are printed through mi_info
 * and mi_warning, and an instance whose texture did not load samples as
 * "nothing loaded" (see quintrelMR).
 */
void quintrelMR_init(miState* state, ParameterBlock* parameters, miBoolean* instanceRequest);
/*
 * One shading sample; any rendering thread, many at once. Always returns 1.
 * What it writes depends on the kind of the texture the instance loaded
 * (the kind names are those set-up prints):
 * - nothing loaded (the file failed, or set-up was cut short): green and
 *   alpha 1.0; red and blue stay as the renderer handed them in.
 * - Color: red, green, blue the colour (0 to 1); alpha 1.0.
 * - Percent: red the value, green and blue 0; alpha 1.0.
 * - Bump: red, green, blue the bumped normal (bump scale and size from the
 *   parameters); alpha 1.0.
 * - Shaded: red, green, blue the output chosen by source ("Color+Bump" also
 *   writes the bumped normal into state->normal before the colour is
 *   evaluated, which then sees it; auto became 0 or 2 at set-up); any
 *   other source outside 0 to 11 leaves red,
 *   green and blue as handed in. Alpha 1.0, or the attribute chosen by alpha
 *   1 to 14.
 * An evaluation that cannot be made gives 0, 0, -1.0 in red, green, blue.
 * Nothing else of the state or the parameter block is written.
 */
miBoolean quintrelMR(miColor* result, miState* state, ParameterBlock* parameters);
/*
 * quintrel's extension, beside the five entry points: count shading samples
 * of one instance in one call (QUINTRELMR_BLOCK_SAMPLES at most go to the
 * engine together; more, or states of different instances, are shaded one
 * by one). Any rendering thread, many at once; always returns 1. results[i]
 * and states[i] are written exactly as quintrelMR(&results[i], states[i],
 * parameters) writes them, so a renderer may use it for any run of samples:
 * each state must stay valid for the whole call and be a state of its own
 * (the library reads and may write every one). An instance whose tweaks are
 * connected to other shaders (evaluated per sample) is shaded sample by
 * sample inside the call.
 */
#define QUINTRELMR_BLOCK_SAMPLES 64
miBoolean quintrelMR_block(miColor* results, miState* const* states, int count,
                           ParameterBlock* parameters);
/*
 * The set-up thread, after the instance's last sample. With parameters,
 * tears the instance down and releases its record; with NULL does nothing.
 */
void quintrelMR_exit(miState* state, ParameterBlock* parameters);

#ifdef __cplusplus
}
#endif

#endif /* QUINTREL_MI_SHADER_H */
