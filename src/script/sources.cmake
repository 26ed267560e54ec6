ovra_sources(script
  script_channel.cpp
  script_client.cpp
  script_events.cpp
  script_seams.cpp
  script_writer.cpp
)
