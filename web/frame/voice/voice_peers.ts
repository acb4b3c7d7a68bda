// The WebRTC side of a voice session: either one connection to the forwarding unit the web API
// fronts ("sfu") or one per other participant ("p2p", signalled through the web API), and the
// small rules every such connection follows.
import type { ApiClient } from '../api/client';
import type { VoiceSignal } from '../api/records_social';
import type { VoiceLocalAudio } from './voice_local_audio';
import type { VoiceLog } from './voice_log';
import { messageOf } from './voice_playback';
import { DEFAULT_ICE_SERVERS, isInitiator, logSafeMessage, needsNewConnection, readSignalPayload, signalTypeOf } from './voice_session_rules';
import type { VoiceParticipant, VoiceRoom } from './voice_types';

const safeMessage = (error: unknown) => logSafeMessage(messageOf(error));

// What every voice peer connection does with the local microphone: send it, or, without one,
// still negotiate a two-way audio line so the user hears the others.
function addOutboundAudio(connection: RTCPeerConnection, outbound: MediaStream | null): void {
  const tracks = outbound?.getAudioTracks() ?? [];
  if (outbound && tracks.length > 0) {
    for (const track of tracks) connection.addTrack(track, outbound);
  } else {
    connection.addTransceiver('audio', { direction: 'sendrecv' });
  }
}

// The sender that carries (or carried, or will carry) the microphone.
function audioSenderOf(connection: RTCPeerConnection): RTCRtpSender | undefined {
  return connection.getSenders().find((sender) => !sender.track || sender.track.kind === 'audio');
}

// A received track comes with its stream, or, from a forwarding unit, at times without one.
function streamOfTrackEvent(event: RTCTrackEvent): MediaStream {
  return event.streams[0] ?? new MediaStream([event.track]);
}

export function hasPeerConnections(): boolean {
  return typeof window !== 'undefined' && typeof (window as { RTCPeerConnection?: unknown }).RTCPeerConnection === 'function';
}

export type PeerApi = Pick<ApiClient, 'sendVoiceTracks' | 'sendVoiceSignal'>;

// What the peers need of the local audio: the microphone to send and players for what arrives.
export type PeerAudio = Pick<VoiceLocalAudio, 'getOutboundAudioStream' | 'attachRemoteStream' | 'removeRemoteAudio' | 'remoteAudioElements'>;

// The connections of the room joined. They read the room the session keeps; a failed
// handshake with the forwarding unit switches the room to the mesh.
export class VoicePeers {
  private sfuPeerConnection: RTCPeerConnection | null = null;
  readonly p2pPeerConnections = new Map<string, RTCPeerConnection>();
  // Candidates that came before their peer's description, by peer id, in arrival order.
  private readonly pendingIceCandidates = new Map<string, RTCIceCandidateInit[]>();
  iceServers: RTCIceServer[] = DEFAULT_ICE_SERVERS.map((server) => ({ ...server }));

  constructor(
    private readonly log: VoiceLog,
    private readonly api: PeerApi,
    private readonly audio: PeerAudio,
    private readonly room: VoiceRoom,
  ) {}

  // Whoever drops out of the list loses their connection and voice at once.
  keepOnly(participants: readonly VoiceParticipant[]): void {
    const present = new Set(participants.map((participant) => participant.userId));
    for (const [peerId, connection] of [...this.p2pPeerConnections]) {
      if (present.has(peerId)) continue;
      this.log.info('WebRTC_P2P', `Peer ${peerId} left the channel. Closing RTCPeerConnection and audio element.`);
      connection.close();
      this.p2pPeerConnections.delete(peerId);
      this.audio.removeRemoteAudio(peerId);
    }
    const ownId = this.room.user?.id;
    if (!participants.some((participant) => participant.userId !== ownId)) {
      for (const key of [...this.audio.remoteAudioElements.keys()]) if (key.startsWith('sfu_')) this.audio.removeRemoteAudio(key);
    }
  }

  // Every connection and remote voice ends.
  closeAll(): void {
    this.sfuPeerConnection?.close();
    this.sfuPeerConnection = null;
    for (const connection of this.p2pPeerConnections.values()) connection.close();
    this.p2pPeerConnections.clear();
    for (const key of [...this.audio.remoteAudioElements.keys()]) this.audio.removeRemoteAudio(key);
    this.pendingIceCandidates.clear();
  }

  // ---- the forwarding unit ---------------------------------------------------------------

  async setupSfuConnection(): Promise<void> {
    const sessionId = this.room.sessionId;
    if (!sessionId) return;
    const session = this.room.generation;
    const connection = new RTCPeerConnection({ iceServers: this.iceServers, bundlePolicy: 'max-bundle' });
    this.sfuPeerConnection = connection;
    addOutboundAudio(connection, this.audio.getOutboundAudioStream());
    connection.ontrack = (event) => {
      if (this.sfuPeerConnection !== connection) return;
      const key = `sfu_${event.track.id}`;
      const stream = streamOfTrackEvent(event);
      this.log.info('WebRTC_SFU', `Received remote track ${event.track.id}`);
      this.audio.attachRemoteStream(key, stream);
      event.track.onunmute = () => {
        if (this.sfuPeerConnection === connection) this.audio.attachRemoteStream(key, stream);
      };
      event.track.onmute = () => this.log.info('WebRTC_SFU', `Remote track ${event.track.id} muted`);
    };

    // The offer goes out at once, without waiting for candidates: the unit learns them itself.
    const offer = await connection.createOffer();
    if (session !== this.room.generation) return;
    await connection.setLocalDescription(offer);
    if (session !== this.room.generation) return;
    this.log.info('WebRTC_SFU', 'Sending SFU offer');

    try {
      const reply = await this.api.sendVoiceTracks(sessionId, { type: 'offer', sdp: offer.sdp });
      if (session !== this.room.generation) return;
      const answer = reply.sessionDescription as RTCSessionDescriptionInit | null | undefined;
      if (!answer) {
        this.log.info('WebRTC_SFU', 'The SFU sent no answer');
        return;
      }
      await connection.setRemoteDescription(answer);
      this.log.info('WebRTC_SFU', 'SFU connection handshake complete!');
    } catch (error) {
      if (session !== this.room.generation) return;
      // The idle connection stays open until the leave.
      this.log.warn('WebRTC_SFU', `Cloudflare Calls SFU handshake failed (${safeMessage(error)}). Falling back to P2P mesh.`);
      this.room.mode = 'p2p';
      await this.setupP2pConnections();
    }
  }

  // ---- the mesh ------------------------------------------------------------------------

  async setupP2pConnections(): Promise<void> {
    const channel = this.room.channel;
    const user = this.room.user;
    if (!channel || !user) return;
    const session = this.room.generation;
    for (const participant of [...this.room.participants]) {
      if (session !== this.room.generation) return;
      const peerId = participant.userId;
      if (peerId === user.id) continue;
      if (isInitiator(user.id, peerId)) {
        await this.getOrCreateP2pConnection(peerId, true);
      } else {
        // The lower id offers once it hears this.
        this.log.info('WebRTC_P2P', `Sending join signal to ${peerId}`);
        this.api.sendVoiceSignal(channel.id, 'join', '{}', peerId).catch(() => undefined);
      }
    }
  }

  async getOrCreateP2pConnection(peerId: string, isInitiatorSide: boolean): Promise<RTCPeerConnection> {
    const existing = this.p2pPeerConnections.get(peerId);
    if (existing && !needsNewConnection(existing)) return existing;
    existing?.close();

    this.log.info('WebRTC_P2P', `Creating RTCPeerConnection for ${peerId} (initiator: ${isInitiatorSide})`);
    const connection = new RTCPeerConnection({ iceServers: this.iceServers });
    this.p2pPeerConnections.set(peerId, connection);
    const current = () => this.p2pPeerConnections.get(peerId) === connection;
    addOutboundAudio(connection, this.audio.getOutboundAudioStream());

    connection.ontrack = (event) => {
      if (!current()) return;
      const stream = streamOfTrackEvent(event);
      this.log.info('WebRTC_P2P', `Received remote track from ${peerId}`);
      this.audio.attachRemoteStream(peerId, stream);
      event.track.onunmute = () => {
        if (current()) this.audio.attachRemoteStream(peerId, stream);
      };
      event.track.onmute = () => this.log.info('WebRTC_P2P', `Remote track from ${peerId} muted`);
    };
    connection.oniceconnectionstatechange = () => {
      this.log.info('WebRTC_ICE', `ICE connection state with ${peerId}: ${connection.iceConnectionState}`);
      if (connection.iceConnectionState !== 'failed' || !current()) return;
      this.log.warn('WebRTC_ICE', `ICE failed with ${peerId}, attempting restart...`);
      if (typeof connection.restartIce === 'function') connection.restartIce();
    };
    connection.onconnectionstatechange = () => this.log.info('WebRTC_P2P', `Connection state with ${peerId}: ${connection.connectionState}`);
    connection.onsignalingstatechange = () => this.log.debug('WebRTC_P2P', `Signaling state with ${peerId}: ${connection.signalingState}`);
    connection.onicecandidate = (event) => {
      const channel = this.room.channel;
      if (!event.candidate || !channel || !current()) return;
      this.api
        .sendVoiceSignal(channel.id, 'ice-candidate', JSON.stringify(event.candidate.toJSON()), peerId)
        .catch((error: unknown) => this.log.warn('WebRTC_ICE', `Failed to send ICE candidate to ${peerId}: ${safeMessage(error)}`));
    };

    if (isInitiatorSide) {
      const offer = await connection.createOffer();
      if (!current()) return connection;
      await connection.setLocalDescription(offer);
      const channel = this.room.channel;
      if (!current() || !channel) return connection;
      this.log.info('WebRTC_P2P', `Sending offer to ${peerId}`);
      try {
        await this.api.sendVoiceSignal(channel.id, 'offer', JSON.stringify({ type: offer.type, sdp: offer.sdp }), peerId);
      } catch (error) {
        this.log.error('WebRTC_P2P', `Failed to send offer signal to ${peerId}: ${safeMessage(error)}`);
      }
    }
    return connection;
  }

  async handleIncomingSignal(signal: VoiceSignal): Promise<void> {
    const user = this.room.user;
    const channel = this.room.channel;
    const from = signal.fromUserId;
    if (!user || !channel || from === user.id) return;
    const type = signalTypeOf(signal);
    this.log.info('Signaling', `Received voice signal '${type}' from user ${from}`);
    try {
      if (type === 'join') {
        if (isInitiator(user.id, from)) await this.getOrCreateP2pConnection(from, true);
      } else if (type === 'offer') {
        const offer = readSignalPayload(signal.payload) as RTCSessionDescriptionInit;
        const connection = await this.getOrCreateP2pConnection(from, false);
        await connection.setRemoteDescription(offer);
        await this.addQueuedCandidates(from, connection);
        const answer = await connection.createAnswer();
        await connection.setLocalDescription(answer);
        if (this.p2pPeerConnections.get(from) !== connection) return;
        this.log.info('Signaling', `Sending answer to ${from}`);
        try {
          await this.api.sendVoiceSignal(channel.id, 'answer', JSON.stringify({ type: answer.type, sdp: answer.sdp }), from);
        } catch (error) {
          this.log.error('Signaling', `Failed to send answer signal to ${from}: ${safeMessage(error)}`);
        }
      } else if (type === 'answer') {
        const answer = readSignalPayload(signal.payload) as RTCSessionDescriptionInit;
        const connection = this.p2pPeerConnections.get(from);
        if (!connection) {
          this.log.warn('Signaling', `Received answer from user ${from} but no peer connection exists!`);
          return;
        }
        await connection.setRemoteDescription(answer);
        await this.addQueuedCandidates(from, connection);
      } else if (type === 'ice-candidate') {
        const candidate = readSignalPayload(signal.payload) as RTCIceCandidateInit;
        const connection = this.p2pPeerConnections.get(from);
        if (connection?.remoteDescription) {
          await connection.addIceCandidate(candidate);
        } else {
          const queue = this.pendingIceCandidates.get(from) ?? [];
          queue.push(candidate);
          this.pendingIceCandidates.set(from, queue);
        }
      }
    } catch (error) {
      this.log.error('Signaling', `Error processing signal '${type}' from ${from}: ${safeMessage(error)}`);
    }
  }

  private async addQueuedCandidates(peerId: string, connection: RTCPeerConnection): Promise<void> {
    const queued = this.pendingIceCandidates.get(peerId) ?? [];
    this.pendingIceCandidates.delete(peerId);
    if (queued.length > 0) this.log.info('Signaling', `Adding ${queued.length} queued ICE candidates from ${peerId}`);
    for (const candidate of queued) {
      try {
        await connection.addIceCandidate(candidate);
      } catch (error) {
        this.log.warn('Signaling', `Failed to add queued candidate: ${safeMessage(error)}`);
      }
    }
  }


  // A new microphone (or none) replaces the sent track in place; no renegotiation follows.
  async updatePeerConnectionTracks(): Promise<void> {
    const outbound = this.audio.getOutboundAudioStream();
    const track = outbound?.getAudioTracks()[0] ?? null;
    const targets: [string | null, RTCPeerConnection][] = [];
    if (this.sfuPeerConnection && this.sfuPeerConnection.connectionState !== 'closed') targets.push([null, this.sfuPeerConnection]);
    for (const [peerId, connection] of this.p2pPeerConnections) if (connection.connectionState !== 'closed') targets.push([peerId, connection]);
    for (const [peerId, connection] of targets) {
      const sender = audioSenderOf(connection);
      if (sender) {
        try {
          await sender.replaceTrack(track);
        } catch (error) {
          if (peerId === null) this.log.error('WebRTC_SFU', `replaceTrack FAILED on SFU: ${safeMessage(error)}`);
          else this.log.error('WebRTC_P2P', `replaceTrack FAILED for user ${peerId}: ${safeMessage(error)}`);
        }
      } else if (track && outbound) {
        connection.addTrack(track, outbound);
      }
    }
  }
}
