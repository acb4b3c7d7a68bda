// What every voice peer connection does with the local microphone: send it, or, without one,
// still negotiate a two-way audio line so the user hears the others.
export function addOutboundAudio(connection: RTCPeerConnection, outbound: MediaStream | null): void {
  const tracks = outbound?.getAudioTracks() ?? [];
  if (outbound && tracks.length > 0) {
    for (const track of tracks) connection.addTrack(track, outbound);
  } else {
    connection.addTransceiver('audio', { direction: 'sendrecv' });
  }
}

// The sender that carries (or carried, or will carry) the microphone.
export function audioSenderOf(connection: RTCPeerConnection): RTCRtpSender | undefined {
  return connection.getSenders().find((sender) => !sender.track || sender.track.kind === 'audio');
}

// A received track comes with its stream, or, from a forwarding unit, at times without one.
export function streamOfTrackEvent(event: RTCTrackEvent): MediaStream {
  return event.streams[0] ?? new MediaStream([event.track]);
}

export function hasPeerConnections(): boolean {
  return typeof window !== 'undefined' && typeof (window as { RTCPeerConnection?: unknown }).RTCPeerConnection === 'function';
}
