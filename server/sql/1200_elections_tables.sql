-- Student elections: each election with its six positions, candidates, the voter register with
-- hashed voting codes, the voting stations, the secret ballots and the election's own history.
-- Internal tables: the election procedures are the only way in.

create table velmora_private.election_position_templates (
  sort_order integer primary key,
  title text not null,
  award_mode text not null check (award_mode in ('main_assistant', 'single'))
);
insert into velmora_private.election_position_templates (sort_order, title, award_mode) values
  (1, 'School Prefect', 'main_assistant'),
  (2, 'Compound Prefect', 'main_assistant'),
  (3, 'Sports Prefect', 'main_assistant'),
  (4, 'Health Prefect', 'main_assistant'),
  (5, 'Library Prefect', 'single'),
  (6, 'Entertainment Prefect', 'single');

create table velmora_private.elections (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  academic_year_id uuid not null references public.academic_years (id),
  title text not null check (length(title) between 1 and 100 and title = btrim(title)),
  status text not null default 'draft' check (status in ('draft', 'open', 'closed')),
  -- Plain codes without a station are refused unless this is set by hand on the server.
  allow_stationless boolean not null default false,
  opened_at timestamptz,
  closed_at timestamptz,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create index elections_school_idx on velmora_private.elections (school_id, created_at desc);

create table velmora_private.election_positions (
  id uuid primary key default gen_random_uuid(),
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  title text not null,
  award_mode text not null check (award_mode in ('main_assistant', 'single')),
  sort_order integer not null,
  unique (election_id, sort_order)
);

create table velmora_private.election_candidates (
  id uuid primary key default gen_random_uuid(),
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  position_id uuid not null references velmora_private.election_positions (id) on delete cascade,
  student_id uuid references public.students (id) on delete set null,
  full_name text not null check (btrim(full_name) <> ''),
  -- At most 135,000 bytes of image: 180,000 characters of Base64.
  photo_base64 text check (length(photo_base64) <= 180000),
  created_at timestamptz not null default now(),
  unique (position_id, student_id)
);
create index election_candidates_election_idx on velmora_private.election_candidates (election_id);

create table velmora_private.election_voters (
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  full_name text not null,
  class_name text not null,
  student_code text not null,
  code_hash text,
  code_issued_at timestamptz,
  voted_at timestamptz,
  primary key (election_id, student_id)
);
-- A presented code is found by its hash; no two voters of an election hold the same code.
create unique index election_voters_code_key on velmora_private.election_voters (election_id, code_hash)
  where code_hash is not null;

create table velmora_private.election_stations (
  id uuid primary key default gen_random_uuid(),
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  key_hash text not null unique,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null
);

-- A ballot names no voter, and its time is kept only to the hour, so that neither a column nor
-- the moment of casting joins it to the register's voted_at.
create table velmora_private.election_ballots (
  id uuid primary key default gen_random_uuid(),
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  station_id uuid references velmora_private.election_stations (id) on delete set null,
  cast_at timestamptz not null default date_trunc('hour', now())
);
create index election_ballots_election_idx on velmora_private.election_ballots (election_id);

create table velmora_private.election_ballot_choices (
  ballot_id uuid not null references velmora_private.election_ballots (id) on delete cascade,
  position_id uuid not null references velmora_private.election_positions (id) on delete cascade,
  candidate_id uuid not null references velmora_private.election_candidates (id) on delete cascade,
  primary key (ballot_id, position_id)
);
create index election_ballot_choices_candidate_idx on velmora_private.election_ballot_choices (candidate_id);

create table velmora_private.election_code_attempts (
  id bigint generated always as identity primary key,
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  station_id uuid references velmora_private.election_stations (id) on delete cascade,
  succeeded boolean not null,
  attempted_at timestamptz not null default clock_timestamp()
);
create index election_code_attempts_election_idx
  on velmora_private.election_code_attempts (election_id, attempted_at) where not succeeded;
create index election_code_attempts_station_idx
  on velmora_private.election_code_attempts (station_id, attempted_at) where not succeeded;

create table velmora_private.election_audit (
  id uuid primary key default gen_random_uuid(),
  election_id uuid not null references velmora_private.elections (id) on delete cascade,
  action text not null check (action in ('created', 'candidate_saved', 'candidate_removed',
                                         'register_refreshed', 'codes_issued', 'code_replaced', 'opened',
                                         'station_prepared', 'closed')),
  actor uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default clock_timestamp()
);
create index election_audit_election_idx on velmora_private.election_audit (election_id, created_at desc);
