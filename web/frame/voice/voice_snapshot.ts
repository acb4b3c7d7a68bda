// Plain descriptions of the engine's audio objects for the voice log's export.

export function describeAudioContext(context: AudioContext | null): { state: string; sampleRate: number } | null {
  return context ? { state: context.state, sampleRate: context.sampleRate } : null;
}

export function describeStream(stream: MediaStream | null) {
  if (!stream) return null;
  return {
    id: stream.id,
    tracks: stream.getTracks().map((track) => ({
      id: track.id,
      kind: track.kind,
      label: track.label,
      enabled: track.enabled,
      muted: track.muted,
      readyState: track.readyState,
      settings: typeof track.getSettings === 'function' ? track.getSettings() : {},
    })),
  };
}

export function describeAudioElements(elements: Map<string, HTMLAudioElement>) {
  const described: Record<string, { paused: boolean; muted: boolean; volume: number; readyState: number; sinkId: string | undefined }> = {};
  for (const [key, element] of elements) {
    described[key] = {
      paused: element.paused,
      muted: element.muted,
      volume: element.volume,
      readyState: element.readyState,
      sinkId: (element as HTMLAudioElement & { sinkId?: string }).sinkId,
    };
  }
  return described;
}

function describeTrackEnd(track: MediaStreamTrack | null) {
  return { trackId: track?.id ?? null, kind: track?.kind ?? null, enabled: track?.enabled ?? null, readyState: track?.readyState ?? null, muted: track?.muted ?? null };
}

// States and tracks only: the descriptions and candidates would name this machine's addresses.
export function describePeerConnections(connections: Map<string, RTCPeerConnection>) {
  const described: Record<string, unknown> = {};
  for (const [peerId, connection] of connections) {
    described[peerId] = {
      connectionState: connection.connectionState,
      iceConnectionState: connection.iceConnectionState,
      signalingState: connection.signalingState,
      senders: connection.getSenders().map((sender) => describeTrackEnd(sender.track)),
      receivers: connection.getReceivers().map((receiver) => describeTrackEnd(receiver.track)),
    };
  }
  return described;
}
