-- Stored device notices: school updates that desktop alerts and the school updates card read
-- through velmora_device_notices (0811). Announcement publication writes them; lesson reminders
-- are computed when they are read and never stored.

create table velmora_private.device_notices (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  audience text not null check (audience in ('staff', 'portal', 'all')),
  -- One recipient when set; everyone of the audience otherwise.
  user_id uuid references auth.users (id) on delete cascade,
  -- Portal targeting, copied from the announcement: a class of a linked learner's current
  -- enrolment, or a linked learner. Both null reach every portal account of the school.
  target_class_id uuid references public.classes (id) on delete cascade,
  target_student_id uuid references public.students (id) on delete cascade,
  type text not null default 'school-update',
  title text not null,
  message text not null,
  available_at timestamptz not null default now(),
  expires_at timestamptz,
  source_type text,
  source_id uuid,
  created_at timestamptz not null default now()
);
create index device_notices_school_idx on velmora_private.device_notices (school_id, available_at);
create index device_notices_user_idx on velmora_private.device_notices (user_id, available_at)
  where user_id is not null;

revoke all on velmora_private.device_notices from public;
