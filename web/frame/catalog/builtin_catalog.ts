// The five titles the page shows when neither the web API nor a stored list has any.
import { DEFAULT_API_BASE_URL } from '../api/base_url';
import { CATALOG_IMAGES } from './catalog_images';
import type { CatalogApp } from './types';

const DOWNLOAD_HOST: string = __TOVREN_DOWNLOAD_HOST__;

function images(id: string): Pick<CatalogApp, 'iconUrl' | 'bannerUrl'> {
  return { iconUrl: CATALOG_IMAGES[id].iconUrl, bannerUrl: CATALOG_IMAGES[id].bannerUrl };
}

export const BUILTIN_CATALOG: readonly CatalogApp[] = [
  {
    id: 'ombertide',
    name: 'Ombertide',
    tagline: 'Hold the tideline through the long dark.',
    description:
      'A survival shooter on a coast where the sea retreats each night. Scavenge the flats, fortify the lighthouse and fight what walks out of the fog before the water returns.',
    ...images('ombertide'),
    defaultAccess: 'invite_only',
    userAccessLevel: 'developer',
    tags: ['Action', 'Survival', 'Unreal Engine', 'Shooter'],
    developmentConfig: {
      enabled: true,
      engine: 'unreal',
      engineVersion: '{4A1C7E2B-9D3F-4E61-8B0A-5C2D7F9E1A34}',
      depotPath: '//OmberTide/...',
      stream: '//OmberTide/OmberTide_Mainline',
      projectRelativePath: 'Tessivane.uproject',
      customArgs: ['-log'],
    },
    packagedConfig: {
      enabled: true,
      executableRelativePath: 'Windows/Tessivane.exe',
      channels: {
        release: {
          version: '1.0.0',
          buildNumber: 100,
          downloadUrl: `https://${DOWNLOAD_HOST}/builds/qlmr-v1.0.0.zip`,
          sizeBytes: 2147483648,
          releaseNotes: 'First public release: the full coast campaign and four-player co-op.',
          updatedAt: '2026-09-01T12:00:00Z',
        },
        playtest: {
          version: '1.1.0-alpha.4',
          buildNumber: 114,
          downloadUrl: `https://${DOWNLOAD_HOST}/builds/qlmr-v1.1.0-a4.zip`,
          sizeBytes: 2254857830,
          releaseNotes: 'Playtest: night-tide director rework and new lighthouse upgrades.',
          updatedAt: '2026-09-05T18:30:00Z',
        },
      },
    },
  },
  {
    id: 'sodrick',
    name: 'Sodrick',
    tagline: 'Arena brawls on a windswept moor.',
    description:
      'Fast team fights across crumbling hill forts. Pick a warband, claim the beacons and hold the ridge when the storm rolls in.',
    ...images('sodrick'),
    defaultAccess: 'public',
    userAccessLevel: 'developer',
    tags: ['Action', 'Unreal Engine', 'Multiplayer'],
    developmentConfig: {
      enabled: false,
      engine: 'unreal',
      engineVersion: '5.8',
      sourceControl: 'perforce',
      depotPath: '//depot/NewGame/...',
      stream: '//depot/NewGame/main',
      projectRelativePath: 'NewGame.uproject',
    },
    packagedConfig: {
      enabled: true,
      executableRelativePath: 'Harrowind/Harrowind.exe',
      channels: {
        release: {
          version: '0.0.37',
          buildNumber: 37,
          downloadUrl: `${DEFAULT_API_BASE_URL}/builds/sodrick/release/Harrowind_v0.0.37_Windows_x64.zip`,
          sizeBytes: 60844864,
          releaseNotes: 'Beacon capture timing tuned; storm phase now shrinks the map edge.',
          updatedAt: '2026-09-12T00:38:03.767Z',
        },
      },
    },
  },
  {
    id: 'mirelay',
    name: 'Mirelay',
    tagline: 'A neon city that forgets you every night.',
    description:
      'A narrative cyberpunk thriller. Every dawn the city rewrites its records; keep your own, follow the signal and find who is editing the streets.',
    ...images('mirelay'),
    defaultAccess: 'invite_only',
    userAccessLevel: 'developer',
    tags: ['Cyberpunk', 'Unreal Engine'],
    developmentConfig: {
      enabled: true,
      engine: 'unreal',
      engineVersion: '5.7 Angelscript',
      depotPath: '//Lumbrask/...',
      stream: '//Lumbrask/Lumbrask_Main',
      projectRelativePath: 'Lumbrask.uproject',
    },
    packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
  },
  {
    id: 'peskwin',
    name: 'Peskwin',
    tagline: 'Stack it, swing it, topple it.',
    description:
      'A physics playground where every tower can fall. Build contraptions from junk, launch them across the valley and knock your rivals off the hill.',
    ...images('peskwin'),
    defaultAccess: 'invite_only',
    userAccessLevel: 'developer',
    tags: ['Physics', 'Unreal Engine', 'Action'],
    developmentConfig: {
      enabled: true,
      engine: 'unreal',
      engineVersion: '5.8',
      depotPath: '//PeskwinGame/...',
      stream: '//PeskwinGame/PeskwinMain',
      projectRelativePath: 'Peskwin_Game.uproject',
    },
    packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
  },
  {
    id: 'vantrel',
    name: 'Vantrel',
    tagline: 'Three-on-three ball in low gravity.',
    description:
      'An arcade sports game on floating courts. Bank shots off the walls, boost through the rings and score before the court drifts apart.',
    ...images('vantrel'),
    defaultAccess: 'invite_only',
    userAccessLevel: 'developer',
    tags: ['Arcade', 'Multiplayer', 'Godot', 'Sports'],
    developmentConfig: {
      enabled: true,
      engine: 'godot',
      engineVersion: '4.6.2',
      sourceControl: 'kvsc',
      kvscDepotId: 'vantrel',
      kvscServerUrl: 'http://127.0.0.1:8080',
      depotPath: '//Vantrel/...',
      stream: '//Vantrel/main',
      projectRelativePath: 'project.godot',
    },
    packagedConfig: {
      enabled: true,
      executableRelativePath: 'Vantrel/Vantrel.exe',
      channels: {
        playtest: {
          version: '0.0.62',
          buildNumber: 62,
          downloadUrl: `${DEFAULT_API_BASE_URL}/builds/vantrel/playtest/Vantrel_v0.0.62_Windows_x64.zip`,
          sizeBytes: 75078047,
          releaseNotes: 'Ring boost cooldown shortened; new Drift court.',
          updatedAt: '2026-09-17T23:46:33.962Z',
        },
      },
    },
  },
];
