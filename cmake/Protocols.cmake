# onprem_proto_library(<target> <schema> <description>)
#   Generates the C++ messages and gRPC stubs of <schema> (a path relative to libs/CommonLib, its
#   registered file name, e.g. "gRPC/Tarno_gRPC/gRPC.proto") at build time into a static library <target>.
#   Generated code is not ours: it builds without -Werror and its headers are system headers. It includes
#   itself as "<dir>/<name>.pb.h"; our code includes it from the repository root as
#   "libs/CommonLib/<dir>/<name>.pb.h". Both resolve to the same file.
#   Its headers belong to <target> for the layer check: a unit that includes them declares <target>.
set(ONPREM_GENERATED_ROOT ${CMAKE_BINARY_DIR}/generated)
function(onprem_proto_library target schema description)
  find_package(Protobuf REQUIRED)
  find_package(gRPC CONFIG REQUIRED)
  set(proto_root ${PROJECT_SOURCE_DIR}/libs/CommonLib)
  set(gen_root ${ONPREM_GENERATED_ROOT})
  set(gen_out ${gen_root}/libs/CommonLib)
  get_filename_component(dir ${schema} DIRECTORY)
  get_filename_component(name ${schema} NAME_WE)
  set(gen_dir ${gen_out}/${dir})
  set(gen_files ${gen_dir}/${name}.pb.cc ${gen_dir}/${name}.pb.h ${gen_dir}/${name}.grpc.pb.cc
                ${gen_dir}/${name}.grpc.pb.h)
  add_custom_command(
    OUTPUT ${gen_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_out}
    COMMAND protobuf::protoc
            --proto_path=${proto_root}
            --cpp_out=${gen_out}
            --grpc_out=${gen_out}
            --plugin=protoc-gen-grpc=$<TARGET_FILE:gRPC::grpc_cpp_plugin>
            ${schema}
    DEPENDS ${proto_root}/${schema} protobuf::protoc gRPC::grpc_cpp_plugin
    COMMENT "Generating the ${description} code from ${name}.proto"
    VERBATIM)
  add_library(${target} STATIC ${gen_files})
  target_include_directories(${target} SYSTEM PUBLIC ${gen_out} ${gen_root})
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf gRPC::grpc++)
  onprem_layer(${target} FOLDER ${gen_dir})
endfunction()
