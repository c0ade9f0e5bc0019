// The OpenGL 3.3 core entry points the 3D device uses, loaded through SDL once a context exists.
#pragma once

#include <GL/glcorearb.h>

namespace d3d::gl {

// Each entry pairs a pointer type from glcorearb.h with the entry's name without its gl prefix;
// SV_GL_FUNCS(X) applies X to every pair in this order, so an added line here gains a member in
// Funcs with no other change.
#define SV_GL_FUNCS(X)                                                                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                      \
    X(PFNGLGETSTRINGPROC, GetString)                                                                          \
    X(PFNGLGETERRORPROC, GetError)                                                                            \
    X(PFNGLENABLEPROC, Enable)                                                                                \
    X(PFNGLDISABLEPROC, Disable)                                                                              \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                                          \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                                                  \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                            \
    X(PFNGLSCISSORPROC, Scissor)                                                                              \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                        \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                                        \
    X(PFNGLCLEARPROC, Clear)                                                                                  \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                          \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                          \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                          \
    X(PFNGLCULLFACEPROC, CullFace)                                                                            \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                          \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                      \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                        \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                      \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                      \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                        \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                  \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                  \
    X(PFNGLGETTEXLEVELPARAMETERIVPROC, GetTexLevelParameteriv)                                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                  \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                              \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                        \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                              \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                    \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                              \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                            \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                      \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                            \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                      \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                              \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                              \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                        \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                              \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                        \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                        \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                      \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)                                                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                              \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                    \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                    \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                  \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                      \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                  \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                    \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                    \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                          \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                    \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                                                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                  \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                        \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                          \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                          \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                          \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                                        \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                        \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                        \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                                                              \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                                      \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                                \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                      \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                          \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                                                        \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                                                        \
    X(PFNGLREADBUFFERPROC, ReadBuffer)

// Holds one function pointer per SV_GL_FUNCS entry, each null until set.
struct Funcs {
// Produces members such as GetIntegerv of type PFNGLGETINTEGERVPROC, which callers reach as
// f.GetIntegerv.
#define SV_GL_MEMBER(type, name) type name = nullptr;
    SV_GL_FUNCS(SV_GL_MEMBER)
#undef SV_GL_MEMBER
};

// The loaded table (valid while a context is open) and its loader: false when any entry is missing.
extern Funcs f;
// Callers must make a context current before Load, since the entries are loaded through SDL only
// once a context exists.
bool Load();

}  // namespace d3d::gl
